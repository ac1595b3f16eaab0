#pragma once
// Runs the stuntbike executable with arguments (shell words) and collects its
// exit code and everything it printed. `before`: shell commands run first, in
// the same shell (a ulimit, say).
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

#include "testing/Harness.h"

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

// A quiet headless run in a data folder of its own, removed afterwards.
inline ExeResult runHeadlessInTempData(const std::string& args, const std::string& dirPrefix = "stuntbike-cli") {
    const auto dir = engine::testing::makeTempDir(dirPrefix);
    ExeResult r = runExe("--headless --log-level off --data-dir '" + dir.string() + "' " + args);
    std::filesystem::remove_all(dir);
    return r;
}

}  // namespace testsupport
