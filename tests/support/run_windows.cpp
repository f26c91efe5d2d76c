// RunCommandLine on Windows: the program started with CreateProcessW in the
// run's folder, its output in files there, and its exit status once it ends
// (a minute at most: a run that hangs is ended and counts as status 124).
#include <windows.h>

#include <string>

#include "support/harness.h"

namespace fs = std::filesystem;

namespace support {
namespace {

// One argument as CommandLineToArgvW reads it back.
std::wstring Quoted(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  size_t slashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
    slashes = 0;
    out += c;
  }
  out.append(slashes * 2, L'\\');
  return out + L"\"";
}

HANDLE Inheritable(const fs::path& file) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return ::CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

Run RunCommandLine(const std::vector<std::string>& arguments, const TempDir& dir) {
  Run run;
  run.dir = dir.path;
  std::wstring command = Quoted(QuorvaneBin().wstring());
  for (const std::string& a : arguments) command += L" " + Quoted(fs::path(a).wstring());
  const fs::path outFile = dir.path / ".stdout", errFile = dir.path / ".stderr";
  HANDLE out = Inheritable(outFile), err = Inheritable(errFile);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  start.hStdOutput = out;
  start.hStdError = err;
  PROCESS_INFORMATION process{};
  run.exitCode = 127;
  // A run that never started, or was not seen to end, says so after its
  // stderr, where a test's message shows it, instead of passing for a program
  // that printed nothing.
  std::string failure;
  if (out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE) {
    failure = "the harness could not create the run's .stdout or .stderr: error " + std::to_string(::GetLastError());
  } else if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, dir.path.c_str(), &start,
                               &process)) {
    failure = "the harness could not start the program: CreateProcessW error " + std::to_string(::GetLastError());
  } else {
    if (const DWORD waited = ::WaitForSingleObject(process.hProcess, 60000); waited != WAIT_OBJECT_0) {
      failure = waited == WAIT_TIMEOUT
                    ? "the program did not end within 60 s"
                    : "the harness lost the program: WaitForSingleObject error " + std::to_string(::GetLastError());
      ::TerminateProcess(process.hProcess, 124);
      ::WaitForSingleObject(process.hProcess, INFINITE);
    }
    DWORD code = 127;
    ::GetExitCodeProcess(process.hProcess, &code);
    run.exitCode = static_cast<int>(code);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
  }
  if (out != INVALID_HANDLE_VALUE) ::CloseHandle(out);
  if (err != INVALID_HANDLE_VALUE) ::CloseHandle(err);
  run.out = ReadFile(outFile);
  run.err = ReadFile(errFile);
  if (!failure.empty()) run.err += "[" + failure + "]\n";
  return run;
}

}  // namespace support
