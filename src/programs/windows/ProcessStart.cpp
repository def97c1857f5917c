#include "programs/windows/ProcessStart.h"

#include <memory>
#include <vector>

namespace korvel {

namespace {

// A thread attribute list that names the handles a child may inherit: "If this attribute is not
// specified, all inheritable handles are inherited"
// (PROC_THREAD_ATTRIBUTE_HANDLE_LIST, UpdateProcThreadAttribute,
// https://learn.microsoft.com/en-us/windows/win32/api/processthreadsapi/nf-processthreadsapi-updateprocthreadattribute).
// A process that has opened windows and files may hold other inheritable handles.
class InheritedHandleList {
 public:
  explicit InheritedHandleList(std::initializer_list<HANDLE> handles) : handles_(handles) {
    SIZE_T bytes = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &bytes);
    storage_ = std::make_unique<unsigned char[]>(bytes);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.get());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &bytes)) {
      return;
    }
    list_ = list;
    if (!UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                   handles_.size() * sizeof(HANDLE), nullptr, nullptr)) {
      DeleteProcThreadAttributeList(list_);
      list_ = nullptr;
    }
  }
  ~InheritedHandleList() {
    if (list_ != nullptr) {
      DeleteProcThreadAttributeList(list_);
    }
  }
  InheritedHandleList(const InheritedHandleList&) = delete;
  InheritedHandleList& operator=(const InheritedHandleList&) = delete;

  LPPROC_THREAD_ATTRIBUTE_LIST list() const { return list_; }

 private:
  std::vector<HANDLE> handles_;
  std::unique_ptr<unsigned char[]> storage_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

}  // namespace

std::wstring OwnPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) {
      return {};
    }
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::wstring PathBesideThisProgram(const std::wstring& fileName) {
  std::wstring path = OwnPath();
  const size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) {
    return {};
  }
  return path.substr(0, slash + 1) + fileName;
}

// "If the process is associated with a job, the child is not associated with the job" with
// CREATE_BREAKAWAY_FROM_JOB, which fails (access denied) when the job does not allow
// breaking away: then the child starts in the job.
// https://learn.microsoft.com/en-us/windows/win32/procthread/process-creation-flags
HANDLE StartWithHandles(const std::wstring& program, std::wstring commandLine,
                        std::initializer_list<HANDLE> inherited) {
  InheritedHandleList handles(inherited);
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  // A process without a window would otherwise show the "starting" cursor for a while.
  startup.StartupInfo.dwFlags = STARTF_FORCEOFFFEEDBACK;
  startup.lpAttributeList = handles.list();
  const DWORD flags =
      CREATE_NO_WINDOW | (handles.list() != nullptr ? EXTENDED_STARTUPINFO_PRESENT : 0);
  for (const DWORD job : {static_cast<DWORD>(CREATE_BREAKAWAY_FROM_JOB), DWORD{0}}) {
    PROCESS_INFORMATION started{};
    // CreateProcessW may write into the command line: it has a copy of its own.
    if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags | job,
                       nullptr, nullptr, &startup.StartupInfo, &started)) {
      CloseHandle(started.hThread);
      return started.hProcess;
    }
  }
  return nullptr;
}

}  // namespace korvel
