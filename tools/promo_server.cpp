// promo_server: the promotion database and its file host on this machine,
// for playing and testing the cross-promotion without the hosted service.
//
//   promo_server --tree tools/promo/tree.json --files DIR --port 8711
//   STUNTBIKE_DATABASE_URL=http://127.0.0.1:8711 ./build/stuntbike ...
//
// "{server}" in the tree's texts stands for this server's own address
// (http://host:port), so file addresses follow whatever port it got; with
// --port 0 the first line printed names the port.
//
// --mode MODE misbehaves for every request, --mode-for PATH=MODE for one
// (PATH as requested, e.g. /nativeads/native2.json or /files/clip.mp4).
// Modes: ok, stall, slow, 404, 500, garbage, truncated, huge, cut.
#include <CLI/CLI.hpp>
#include <csignal>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <thread>

#include "PromoServer.h"

namespace {
volatile std::sig_atomic_t quit = 0;

// Every text of the tree with "{server}" replaced by `base`.
void putAddress(nlohmann::json& j, const std::string& base) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        for (size_t at = s.find("{server}"); at != std::string::npos; at = s.find("{server}", at + base.size()))
            s.replace(at, 8, base);
        j = s;
    } else if (j.is_structured()) {
        for (auto& v : j) putAddress(v, base);
    }
}
}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"promo_server - a local promotion database and file host"};
    std::string tree, files, host = "127.0.0.1", mode = "ok";
    std::vector<std::string> modeFor;
    int port = 8711;
    app.add_option("--tree", tree, "JSON file with the database tree")->required()->check(CLI::ExistingFile);
    app.add_option("--files", files, "folder whose files are served under /files/<name>")
        ->check(CLI::ExistingDirectory);
    app.add_option("--port", port, "port (0: any free port)");
    app.add_option("--host", host, "address to listen on");
    app.add_option("--mode", mode, "how to answer every request");
    app.add_option("--mode-for", modeFor, "PATH=MODE: how to answer one path");
    CLI11_PARSE(app, argc, argv);

    promo::PromoServer server;
    std::string error;
    if (!server.loadTree(tree, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    if (!files.empty()) server.setFilesDir(files);
    auto m = promo::modeFromName(mode);
    if (!m) {
        std::cerr << "unknown mode " << mode << "\n";
        return 1;
    }
    server.setMode(*m);
    for (const auto& pm : modeFor) {
        const size_t eq = pm.rfind('=');
        auto one = eq == std::string::npos ? std::nullopt : promo::modeFromName(pm.substr(eq + 1));
        if (!one) {
            std::cerr << "--mode-for wants PATH=MODE, got " << pm << "\n";
            return 1;
        }
        server.setModeFor(pm.substr(0, eq), *one);
    }
    if (!server.start(port, host)) {
        std::cerr << "cannot listen on " << host << ":" << port << "\n";
        return 1;
    }
    // The tree was checked by loadTree; now its addresses can name the port.
    nlohmann::json withAddress = nlohmann::json::parse(std::ifstream(tree), nullptr, false);
    if (!withAddress.is_discarded()) {
        putAddress(withAddress, server.baseUrl());
        server.setTree(std::move(withAddress));
    }
    std::signal(SIGINT, [](int) { quit = 1; });
    std::signal(SIGTERM, [](int) { quit = 1; });
    std::cout << "promo_server: " << server.baseUrl() << " (mode " << mode << ")" << std::endl;
    while (!quit) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.stop();
    return 0;
}
