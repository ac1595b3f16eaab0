#pragma once
// Log lines collected while a test looks: the default logger is replaced for
// the capture's lifetime and comes back after.
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Collects log lines while alive; the previous default logger comes back after.
class LogCapture {
public:
    struct Line {
        spdlog::level::level_enum level;
        std::string text;
    };

    LogCapture() : sink_(std::make_shared<Sink>()), previous_(spdlog::default_logger()) {
        auto logger = std::make_shared<spdlog::logger>("capture", sink_);
        logger->set_level(spdlog::level::trace);
        spdlog::set_default_logger(logger);
    }
    ~LogCapture() { spdlog::set_default_logger(previous_); }

    std::vector<Line> lines() const {
        std::lock_guard<std::mutex> lock(sink_->linesMutex);
        return sink_->lines;
    }
    // Lines at exactly this level whose text contains every one of parts.
    int count(spdlog::level::level_enum level, const std::vector<std::string>& parts) const {
        int n = 0;
        for (const auto& l : lines()) {
            if (l.level != level) continue;
            bool all = true;
            for (const auto& p : parts) all = all && l.text.find(p) != std::string::npos;
            n += all ? 1 : 0;
        }
        return n;
    }
    int count(spdlog::level::level_enum level) const { return count(level, {}); }
    bool has(spdlog::level::level_enum level, const std::vector<std::string>& parts) const {
        return count(level, parts) > 0;
    }
    bool has(spdlog::level::level_enum level, const std::string& part) const {
        return count(level, {part}) > 0;
    }

private:
    struct Sink : spdlog::sinks::base_sink<std::mutex> {
        std::mutex linesMutex;
        std::vector<Line> lines;
        void sink_it_(const spdlog::details::log_msg& msg) override {
            std::lock_guard<std::mutex> lock(linesMutex);
            lines.push_back({msg.level, std::string(msg.payload.data(), msg.payload.size())});
        }
        void flush_() override {}
    };
    std::shared_ptr<Sink> sink_;
    std::shared_ptr<spdlog::logger> previous_;
};

}  // namespace testsupport
