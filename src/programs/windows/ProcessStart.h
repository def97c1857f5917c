#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>

namespace korvel {

// This program's own file.
std::wstring OwnPath();

// Another file of the same folder as this program's.
std::wstring PathBesideThisProgram(const std::wstring& fileName);

// Starts program with commandLine and no window, letting it inherit exactly the handles given
// (each must be inheritable), outside any job this process is in where the job allows that.
// Answers the new process's handle (the caller's to close), nullptr when it could not start.
HANDLE StartWithHandles(const std::wstring& program, std::wstring commandLine,
                        std::initializer_list<HANDLE> inherited);

}  // namespace korvel
