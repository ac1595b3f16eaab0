#pragma once
// Runs the stuntbike executable with arguments (shell words) and collects its
// exit code and everything it printed. `before`: shell commands run first, in
// the same shell (a ulimit, say).
#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace testsupport {

struct ExeResult {
    int code = -1;
    std::string out;
};

inline ExeResult runExe(const std::string& args, const std::string& before = "") {
    ExeResult r;
    const std::string cmd = before + std::string(STUNTBIKE_EXE) + " " + args + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    const int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace testsupport
