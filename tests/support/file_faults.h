#pragma once
// Failing the run-time library's system calls from a test: one chosen call, or none while
// counting them.
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/system.h"

namespace testing_support {

// While alive, every file-system call of the run-time library is recorded, and the one with
// the given number (counted from 0) fails with err. A negative number fails none.
class FileFaults {
  public:
    explicit FileFaults(int failAt = -1, int err = 0) {
        rtl::sys::SetFaultHook([this, failAt, err](rtl::sys::Call call) {
            calls.push_back(call);
            return static_cast<int>(calls.size()) - 1 == failAt ? err : 0;
        });
    }
    ~FileFaults() { rtl::sys::SetFaultHook(nullptr); }
    FileFaults(const FileFaults&) = delete;
    FileFaults& operator=(const FileFaults&) = delete;

    // Fails every call of one kind.
    static rtl::sys::FaultHook Every(rtl::sys::Call kind, int err) {
        return [kind, err](rtl::sys::Call call) { return call == kind ? err : 0; };
    }

    std::vector<rtl::sys::Call> calls;
};

}  // namespace testing_support
