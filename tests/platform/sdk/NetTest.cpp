// The web layer against the local promotion server: database reads and
// downloads with every way an answer can go wrong, and the checks on
// addresses and names that come from outside.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "PromoServer.h"
#include "sdk/HttpWorker.h"
#include "sdk/RealtimeDatabase.h"
#include "sdk/UrlCheck.h"
#include "testing/Harness.h"

namespace fs = std::filesystem;

namespace {

// Reads in binary so the result can be compared with clip byte for byte. A file that cannot be
// opened gives an empty string rather than an exception, and that compares unequal to the clip.
std::string readAll(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Polls until `pending` reports nothing left (the worker answers within its
// timeouts, so this ends).
template <class T>
void drain(T& client) {
    // Callbacks run inside poll(), so nothing arrives unless this loop turns. The tests capture
    // locals by reference, so they drain before those locals go out of scope.
    while (client.pending() > 0) {
        client.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// GoogleTest builds a new fixture for each test, so request counts, server mode and the temporary
// folder do not carry over from one test to the next.
struct NetFixture : ::testing::Test {
    promo::PromoServer server;
    fs::path dir = engine::testing::makeTempDir("stuntbike-net");
    // 300003 bytes: below the 1 MiB cap in quick(), so a normal download fits, but above the
    // 100000 cap that the download test sets later to force a size failure.
    std::string clip = std::string(300000, 'v') + "end";
    void SetUp() override {
        // One value is stored as a number and one as text, so asInteger() is tried on both forms.
        server.setTree({{"addtype", {{"native", 3}, {"numOfAdsToShow", "2"}}},
                        {"nativeads", {{"native1", {{"m_Name", "Moto Jam"}}}}}});
        fs::create_directories(dir / "served");
        std::ofstream(dir / "served" / "clip.mp4", std::ios::binary) << clip;
        server.setFilesDir(dir / "served");
        // The huge answer is 2 MiB, twice the maxBytes of quick(). The 30 second stall likewise
        // outlasts the client's 1 and 4 second limits, so the client gives up first.
        server.hugeBytes = 2u << 20;
        server.stallSeconds = 30;
        // A fatal failure here makes GoogleTest skip the test body, while TearDown() still runs
        // and removes the folder.
        ASSERT_GT(server.start(), 0);
    }
    // The server goes first because it serves files out of the folder being removed.
    void TearDown() override {
        server.stop();
        fs::remove_all(dir);
    }
    // Short timeouts so a stalled answer fails quickly.
    static sdk::HttpOptions quick() {
        sdk::HttpOptions o;
        o.connectTimeoutMs = 2000;
        o.timeoutMs = 4000;
        // Shorter than the 4 second total, so a silent server is noticed before the overall limit
        // runs out.
        o.stallSeconds = 1;
        o.maxBytes = 1u << 20;
        return o;
    }
};

TEST_F(NetFixture, DatabaseReadsGiveTheStoredValueAndAreNeverAnsweredInsideTheCall) {
    // This base ends in a slash and the ones in the next test do not; both forms have to lead to
    // the same request paths.
    sdk::RealtimeDatabase db(server.baseUrl() + "/", quick());
    std::vector<sdk::DbAnswer> answers;
    // All four reads are queued before the first poll(), so several are outstanding at once. The
    // last path has nothing stored under it.
    for (const char* p : {"addtype/native", "addtype/numOfAdsToShow", "nativeads/native1", "nativeads/native9"})
        db.read(p, [&](const sdk::DbAnswer& a) { answers.push_back(a); });
    EXPECT_TRUE(answers.empty()) << "an answer arrived inside read()";
    drain(db);
    ASSERT_EQ(answers.size(), 4u);
    std::map<std::string, sdk::DbAnswer> by;
    // Indexed by path because the order in which the answers arrive is not part of what is
    // promised here.
    for (auto& a : answers) by[a.path] = a;
    EXPECT_EQ(sdk::RealtimeDatabase::asInteger(by["addtype/native"].value), 3);
    EXPECT_EQ(sdk::RealtimeDatabase::asInteger(by["addtype/numOfAdsToShow"].value), 2) << "a number as text";
    EXPECT_EQ(by["nativeads/native1"].value["m_Name"], "Moto Jam");
    // A path with nothing stored is a success with a null value. A failed read also has a null
    // value, so a caller must look at ok to tell the two apart.
    EXPECT_TRUE(by["nativeads/native9"].ok);
    EXPECT_TRUE(by["nativeads/native9"].value.is_null()) << "a path with nothing stored reads as null";
    // One read makes exactly one request, with .json added to the path and no doubled slash from
    // the base.
    EXPECT_EQ(server.requests("/addtype/native.json"), 1);
}

TEST_F(NetFixture, EveryBrokenAnswerFailsWithAReason) {
    struct Case {
        promo::Mode mode;
        const char* reason;
    };
    // Reasons are matched as substrings of the error. The last one leaves out its first letter so
    // that it fits both "Timeout" and "timeout". A truncated body is reported as a parse failure,
    // the same as garbage.
    const Case cases[] = {{promo::Mode::NotFound, "404"},     {promo::Mode::ServerError, "500"},
                          {promo::Mode::Garbage, "not JSON"}, {promo::Mode::Truncated, "not JSON"},
                          {promo::Mode::Huge, "larger than"}, {promo::Mode::Stall, "imeout"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(promo::modeName(c.mode));
        server.setMode(c.mode);
        sdk::RealtimeDatabase db(server.baseUrl(), quick());
        std::optional<sdk::DbAnswer> got;
        db.read("nativeads/native1", [&](const sdk::DbAnswer& a) { got = a; });
        // Emptying the queue inside the loop body matters: the callback writes to got, which is
        // destroyed before db when the iteration ends.
        drain(db);
        ASSERT_TRUE(got);
        EXPECT_FALSE(got->ok);
        EXPECT_NE(got->error.find(c.reason), std::string::npos) << got->error;
        EXPECT_TRUE(got->value.is_null());
    }
    server.setMode(promo::Mode::Slow);  // slow but whole: still an answer
    sdk::RealtimeDatabase db(server.baseUrl(), quick());
    std::optional<sdk::DbAnswer> got;
    db.read("addtype/native", [&](const sdk::DbAnswer& a) { got = a; });
    drain(db);
    ASSERT_TRUE(got && got->ok) << (got ? got->error : "");
    EXPECT_EQ(got->value, 3);
}

TEST_F(NetFixture, ADatabaseWithoutAnHttpAddressSendsNothing) {
    // The server is running throughout, so the zero count at the end means that nothing was sent,
    // not that nobody was listening.
    for (const char* base : {"", "file:///etc", "ftp://127.0.0.1/x", "gopher://x"}) {
        SCOPED_TRACE(base);
        sdk::RealtimeDatabase db(base);
        EXPECT_FALSE(db.usable());
        std::optional<sdk::DbAnswer> got;
        db.read("addtype/native", [&](const sdk::DbAnswer& a) { got = a; });
        EXPECT_FALSE(got) << "refusals are delivered by poll() too";
        // A refusal has to count as pending until it is delivered. Otherwise this loop would end
        // without a single poll() and got would stay empty.
        drain(db);
        ASSERT_TRUE(got);
        EXPECT_FALSE(got->ok);
    }
    EXPECT_EQ(server.totalRequests(), 0);
}

TEST_F(NetFixture, ADownloadCutHalfwayLeavesNoFileAndARetryEndsWithTheWholeFile) {
    // Neither CustomAds nor Moto exists yet, so the successful download also shows that missing
    // parent folders are created.
    const fs::path file = dir / "CustomAds" / "Moto" / "Moto.mp4";
    sdk::HttpWorker http;
    // Turns the asynchronous download into a blocking call. Dereferencing got relies on drain()
    // having run the callback, which must happen for failures as well.
    auto fetch = [&] {
        std::optional<sdk::HttpResponse> got;
        http.download(server.baseUrl() + "/files/clip.mp4", file, quick(), [&](sdk::HttpResponse& r) { got = r; });
        drain(http);
        return *got;
    };
    // The cut comes first, while no file exists, so the checks below show that a failure puts
    // nothing in place. Keeping an older file is tested further down.
    server.setMode(promo::Mode::Cut);
    const sdk::HttpResponse cut = fetch();
    EXPECT_FALSE(cut.ok);
    EXPECT_FALSE(fs::exists(file)) << "a partial file must never be in place";
    EXPECT_FALSE(fs::exists(sdk::HttpWorker::partFile(file))) << "the partial file is cleaned up";

    server.setMode(promo::Mode::Ok);
    const sdk::HttpResponse whole = fetch();
    ASSERT_TRUE(whole.ok) << whole.error;
    EXPECT_EQ(readAll(file), clip);

    // A later failure (404, too large, cut, stalled) leaves the good file as it was.
    for (promo::Mode m : {promo::Mode::NotFound, promo::Mode::Huge, promo::Mode::Cut, promo::Mode::Stall}) {
        SCOPED_TRACE(promo::modeName(m));
        server.setMode(m);
        sdk::HttpOptions small = quick();
        small.maxBytes = 100000;  // smaller than the clip: "huge" for this download
        std::optional<sdk::HttpResponse> got;
        http.download(server.baseUrl() + "/files/clip.mp4", file, small, [&](sdk::HttpResponse& r) { got = r; });
        drain(http);
        EXPECT_FALSE(got->ok);
        // Comparing the whole content catches a download that writes straight into the target,
        // since that would already have overwritten or shortened the good copy.
        EXPECT_EQ(readAll(file), clip);
        EXPECT_FALSE(fs::exists(sdk::HttpWorker::partFile(file)));
    }
}

TEST_F(NetFixture, DestroyingTheWorkerCancelsAStalledTransferWithoutItsCallback) {
    server.setMode(promo::Mode::Stall);
    // Declared outside the inner block so it is still alive while the worker's destructor runs and
    // can be read afterwards.
    bool called = false;
    {
        sdk::HttpWorker http;
        sdk::HttpOptions patient = quick();
        // Both limits are raised to 60 seconds, beyond the server's 30 second stall, so no client
        // timeout can end the transfer before the destructor does.
        patient.stallSeconds = 60;
        patient.timeoutMs = 60000;
        // The loop after this call waits until the server has seen the request, so the destructor
        // meets a running transfer and not a queued one. It does not call poll(), so a callback
        // here could not come from normal delivery.
        http.download(server.baseUrl() + "/files/clip.mp4", dir / "x" / "x.mp4", patient,
                      [&](sdk::HttpResponse&) { called = true; });
        while (server.requests("/files/clip.mp4") == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(called);
    EXPECT_FALSE(fs::exists(dir / "x" / "x.mp4"));
    // The partial file would sit beside the target, with a leading dot and a .part ending.
    EXPECT_FALSE(fs::exists(dir / "x" / ".x.mp4.part"));
}

TEST(UrlCheck, WebAddressesAndStoreLinks) {
    struct Case {
        const char* url;
        bool web, store;
    };
    const Case cases[] = {
        {"https://example.com/clip.mp4", true, true},
        {"HTTPS://Example.com", true, true},
        {"http://127.0.0.1:8711/files/a.mp4", true, false},
        {"market://details?id=com.example.game", false, true},
        {"market:", false, false},
        {"file:///etc/passwd", false, false},
        {"javascript:alert(1)", false, false},
        {"ftp://example.com/a", false, false},
        {"https://", false, false},
        {"https:///path", false, false},
        {"https://exa mple.com", false, false},
        {"https://example.com/\nInjected", false, false},
        {"market://details?id=x;rm -rf ~", false, false},
        {"--help", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(sdk::isWebUrl(c.url), c.web);
        EXPECT_EQ(sdk::isStoreLink(c.url), c.store);
    }
}

TEST(UrlCheck, ARemoteNameBecomesOneSafePathPart) {
    struct Case {
        std::string name, want;
    };
    // Separators and colons become underscores, a run of two or more dots becomes one, and control
    // characters are dropped. So "../../x" gives four underscores and x. A name with nothing left
    // after trimming takes the fallback. The "ber" literal is split off because the hex escape
    // before it would otherwise swallow b and e.
    const Case cases[] = {
        {"Moto Jam 2", "Moto Jam 2"},
        {"../../x", "____x"},
        {"..", "_"},
        {" . ", "native7"},
        {"", "native7"},
        {"a/b\\c", "a_b_c"},
        {"/etc/passwd", "_etc_passwd"},
        {"name\n\r\x01\x7f", "name"},
        {"...hidden...", "_hidden_"},
        {"C:evil", "C_evil"},
        {"Rennen \xc3\xbc" "ber", "Rennen \xc3\xbc" "ber"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sdk::safePathPart(c.name, "native7"), c.want);
    }
    // Long names are cut at a character boundary.
    std::string longName;
    // Every character takes two bytes, so an even length after the cut means that no character was
    // split.
    for (int i = 0; i < 40; ++i) longName += "\xc3\xbc";  // 80 bytes
    const std::string cut = sdk::safePathPart(longName, "x");
    EXPECT_LE(cut.size(), sdk::kMaxPathPartBytes);
    EXPECT_EQ(cut.size() % 2, 0u);

    const fs::path base = "/data/CustomAds";
    EXPECT_TRUE(sdk::isInside(base, base / "a" / "a.mp4"));
    EXPECT_FALSE(sdk::isInside(base, base / ".." / "x.mp4"));
    // Going up twice from a leads to /data/x, so the dots have to be resolved before comparing.
    EXPECT_FALSE(sdk::isInside(base, base / "a" / ".." / ".." / "x"));
    EXPECT_FALSE(sdk::isInside(base, base));
    // This path starts with the same text as the base, so a plain string prefix test would wrongly
    // accept it; whole path parts must match.
    EXPECT_FALSE(sdk::isInside(base, "/data/CustomAdsX/a"));
}

}  // namespace
