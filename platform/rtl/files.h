#pragma once
// File management, and the rule that makes letter case not matter in file names.
//
// The program's file names come from a system where "Vostrel.qwe" and "vostrel.qwe" are one
// file. On a file system that tells them apart, every name the run-time library opens,
// creates, deletes or renames is first resolved: its last component is compared, ignoring
// ASCII letter case, with the entries of its directory; among the matching entries the first
// in byte order is taken (so "VOSTREL.QWE" before "Vostrel.qwe" before "vostrel.qwe"), and
// without a match the name is used as given. The choice does not depend on how the caller
// spells the name, so every spelling of a name reaches the same file even when several case
// variants lie side by side. In a directory that cannot be listed (search permission without
// read permission) only the name as given and its all-lower, all-upper and capitalised
// spellings can be found; the first of them in byte order that is there is taken. The
// directory part is used as given.
#include <string>

namespace rtl {

// The name under which `name` is found on disk by the rule above.
std::string ResolveFileName(const std::string& name);

// Removes a file (not a directory). Returns whether it did.
bool DeleteFile(const std::string& name);

// Gives a file a new name; both names are resolved. Unlike the platform this stands in for,
// an existing file of the new name is replaced, in one atomic step. Returns whether it did.
bool RenameFile(const std::string& oldName, const std::string& newName);

// Writes the directory that holds `name` to disk, so that a rename or creation in it survives
// a crash. Returns whether it did (some file systems cannot).
bool SyncDirectoryOf(const std::string& name);

}  // namespace rtl
