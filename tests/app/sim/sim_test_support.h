#pragma once
// Helpers for the runner's tests: a scratch directory to play in (the game reads and writes
// its high-score file in the current directory), and vostrel-sim run as a child process.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace simtest {

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

using testing_support::ScratchDir;

struct RunResult {
    int status = -1;  // the exit status, or -1 when it did not exit normally
    std::string out;
    std::string err;
};

// In a child process: becomes vostrel-sim with args.
[[noreturn]] inline void ExecSim(std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string binary = VOSTREL_SIM_BINARY;
    argv.push_back(binary.data());
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
}

// Runs vostrel-sim with args in dir; when script is given it is written to a file there and
// named as the last argument.
inline RunResult RunSim(const std::filesystem::path& dir, std::vector<std::string> args,
                        const std::string* script = nullptr) {
    if (script) {
        WriteFile(dir / "script.txt", *script);
        args.push_back("script.txt");
    }
    const std::filesystem::path out = dir / "stdout.txt", err = dir / "stderr.txt";
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        int in = open("/dev/null", O_RDONLY);
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(o, 1);
        dup2(e, 2);
        ExecSim(args);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    RunResult r;
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    r.out = ReadFile(out);
    r.err = ReadFile(err);
    return r;
}

inline RunResult RunScript(const std::filesystem::path& dir, const std::string& script,
                           std::vector<std::string> args = {}) {
    return RunSim(dir, std::move(args), &script);
}

}  // namespace simtest
