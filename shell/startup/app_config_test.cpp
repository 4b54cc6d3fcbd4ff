/*
 * Tests the configuration builders, validators and loader. It checks fixed values, updater
 * presence, the policy's directives and sources, host and key syntax, and that each mistake gives
 * exactly one problem in either validator. The settings come from releaseSettings and minisignKey.
 * A glibc-only helper lowers the default thread stack, so the loader test can tell an explicitly
 * sized configuration thread from an ordinary one, and currentThreadStackBytes measures the stack
 * of the running thread.
 */
#include "shell/startup/app_config.h"
#include "shell/startup/config_loader.h"

#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <thread>

using namespace vl::shell;

namespace {

#if defined(__GLIBC__)
// The stack of the calling thread as the system set it up.
std::size_t currentThreadStackBytes() {
    pthread_attr_t attr;
    // Returns 0 when the thread's attributes cannot be read.
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
    std::size_t size = 0;
    pthread_attr_getstacksize(&attr, &size);
    pthread_attr_destroy(&attr);
    return size;
}

// Lowers the stack size of threads created without one (the process default) while it lives.
class SmallDefaultThreadStack {
public:
    static constexpr std::size_t kBytes = 256 * 1024;
    SmallDefaultThreadStack() {
        // The current default is kept so the destructor can put it back; if it cannot be read,
        // nothing is changed.
        savedOk_ = pthread_getattr_default_np(&saved_) == 0;
        if (!savedOk_) return;
        pthread_attr_t small;
        pthread_attr_init(&small);
        // Active only when both setting the size and installing it as the process default succeed.
        active_ = pthread_attr_setstacksize(&small, kBytes) == 0 && pthread_setattr_default_np(&small) == 0;
        pthread_attr_destroy(&small);
    }
    ~SmallDefaultThreadStack() {
        // The saved default is restored only if it was replaced, and destroyed only if it was
        // obtained.
        if (active_) pthread_setattr_default_np(&saved_);
        if (savedOk_) pthread_attr_destroy(&saved_);
    }
    SmallDefaultThreadStack(const SmallDefaultThreadStack&) = delete;
    SmallDefaultThreadStack& operator=(const SmallDefaultThreadStack&) = delete;
    bool active() const { return active_; }

private:
    pthread_attr_t saved_{};
    bool savedOk_ = false;
    bool active_ = false;
};
#elif defined(Q_OS_MACOS)
std::size_t currentThreadStackBytes() { return pthread_get_stacksize_np(pthread_self()); }
#endif

// A well-formed minisign public key file, base64-encoded as the build setting expects it.
QString minisignKey(QByteArray record = "Ed" + QByteArray(8, '\x11') + QByteArray(32, '\x22'),
                    QByteArray comment = "untrusted comment: minisign public key 1111111111111111") {
    // Builds the comment line and the base64 record, each ending in a newline, then base64-encodes
    // the whole file; the default record is 2 + 8 + 32 = 42 bytes.
    return QString::fromLatin1((comment + '\n' + record.toBase64() + '\n').toBase64());
}

BuildSettings releaseSettings() {
    // The two host lists use ',' and ';' so that both separators go through splitHosts.
    return {QStringLiteral("api.velinora.vn,api2.velinora.vn"), QStringLiteral("live.velinora.vn;live2.velinora.vn"),
            QStringLiteral("https://dl.velinora.vn/ostrel-conf/teacher/production/desktop.json"), minisignKey()};
}

// One https and one wss endpoint, both TLS schemes that validateReleaseConfig accepts; the release
// test alters them by index.
const QList<NamedEndpoint> kReleaseEndpoints = {
    {QStringLiteral("VELINORA_GRAPHQL_URL"), QStringLiteral("https://api.velinora.vn/edu/graphql")},
    {QStringLiteral("VELINORA_RT_URL"), QStringLiteral("wss://api.velinora.vn/edu/ws")},
};

} // namespace

TEST(AppConfig, FixedValues) {
    // Empty settings show that these values do not depend on the build settings.
    const AppConfig c = makeAppConfig({});
    EXPECT_EQ(c.productName, QStringLiteral("Velinora Teacher"));
    EXPECT_EQ(c.version, QStringLiteral("1.0.0"));
    EXPECT_EQ(c.bundleIdentifier, QStringLiteral("vn.velinora.edu.classroom"));
    EXPECT_EQ(c.deepLinkScheme, QStringLiteral("velinora-teacher"));
    EXPECT_EQ(c.localAssetPortText, QStringLiteral("47871"));
    EXPECT_EQ(c.mainWindow.label, QStringLiteral("main"));
    EXPECT_EQ(c.mainWindow.title, QString::fromUtf8("Velinora \u2014 L\u1edbp h\u1ecdc"));
    EXPECT_EQ(c.mainWindow.width, 1366);
    EXPECT_EQ(c.mainWindow.height, 820);
    EXPECT_EQ(c.mainWindow.minWidth, 1024);
    EXPECT_EQ(c.mainWindow.minHeight, 700);
    EXPECT_EQ(c.mainWindow.content, QStringLiteral("index.html"));
}

TEST(AppConfig, UpdaterSectionNeedsEndpointAndKey) {
    struct Case { const char* endpoint; bool withKey; bool available; };
    const Case cases[] = {
        {"https://dl.velinora.vn/u.json", true, true},
        {"https://dl.velinora.vn/u.json", false, false},
        {"", true, false},
        {"   ", true, false},
    };
    for (const Case& c : cases) {
        // The fields are apiHosts, liveKitHosts, endpoint and key, in that order; the "   "
        // endpoint trims to empty, so there is no updater.
        const AppConfig config = makeAppConfig({{}, {}, QString::fromUtf8(c.endpoint), c.withKey ? minisignKey() : QString()});
        EXPECT_EQ(updaterAvailable(config), c.available) << c.endpoint << " key=" << c.withKey;
    }
}

TEST(AppConfig, ContentPolicyHasTheDirectiveSetAndTheConfiguredHosts) {
    const AppConfig c = makeAppConfig(releaseSettings());
    const QStringList directives = c.contentSecurityPolicy.split(QStringLiteral("; "));
    QStringList names;
    // The first word of each directive is its name, so this checks both the names and their order.
    for (const QString& d : directives) names << d.section(u' ', 0, 0);
    EXPECT_EQ(names, (QStringList{"default-src", "script-src", "frame-src", "connect-src", "img-src", "media-src",
                                  "style-src", "font-src"}));
    auto directive = [&](const char* name) {
        for (const QString& d : directives)
            if (d.startsWith(QLatin1String(name) + u' ')) return d.split(u' ').mid(1);
        return QStringList();
    };
    EXPECT_EQ(directive("default-src"), QStringList{"'self'"});
    EXPECT_TRUE(directive("script-src").contains("'wasm-unsafe-eval'"));
    EXPECT_FALSE(directive("script-src").contains("'unsafe-eval'"));
    EXPECT_TRUE(directive("frame-src").contains("https:"));
    const QStringList connect = directive("connect-src");
    for (const char* s : {"'self'", "ipc:", "http://ipc.localhost", "http://127.0.0.1:58081", "ws://127.0.0.1:58081",
                          "https://api.velinora.vn", "wss://api2.velinora.vn", "ws://localhost:7880",
                          "wss://live.velinora.vn", "https://live2.velinora.vn", "https://*.r2.cloudflarestorage.com"})
        EXPECT_TRUE(connect.contains(QLatin1String(s))) << s;
    const QStringList img = directive("img-src");
    for (const char* s : {"'self'", "data:", "blob:", "http://127.0.0.1:58081", "https://api.velinora.vn", "https://api2.velinora.vn"})
        EXPECT_TRUE(img.contains(QLatin1String(s))) << s;
    // Media hosts appear only in connect-src, not in img-src.
    EXPECT_FALSE(img.contains("https://live.velinora.vn"));
    EXPECT_EQ(directive("media-src"), (QStringList{"'self'", "blob:", "mediastream:", "https:"}));
    EXPECT_EQ(directive("style-src"), (QStringList{"'self'", "'unsafe-inline'"}));
    EXPECT_EQ(directive("font-src"), (QStringList{"'self'", "data:"}));
}

TEST(AppConfig, PolicyHosts) {
    struct Case { const char* host; bool ok; };
    const Case cases[] = {
        {"api.velinora.vn", true},
        {"*.velinora.vn", true},
        {"api.velinora.vn:8443", true},
        {"localhost", true},
        {"api.velinora.vn; script-src *", false}, // would add a directive to the policy
        {"api.velinora.vn 'unsafe-eval'", false},
        {"https://api.velinora.vn", false},
        {"api.velinora.vn/path", false},
        {"-api.velinora.vn", false},
        {"api..velinora.vn", false},
        {"api.velinora.vn:99999", false},
        {"*", false},
        {"", false},
    };
    // "*" fails because "*." must be followed by a label; "api.velinora.vn:99999" matches the
    // pattern but fails the port limit; "localhost" passes, since only syntax is checked here.
    for (const Case& c : cases) EXPECT_EQ(isPolicyHost(QString::fromUtf8(c.host)), c.ok) << c.host;
}

TEST(AppConfig, MinisignPublicKeys) {
    EXPECT_TRUE(isMinisignPublicKey(minisignKey()));
    EXPECT_FALSE(isMinisignPublicKey(QString()));
    // Spaces and '!' are not base64, so decoding aborts.
    EXPECT_FALSE(isMinisignPublicKey(QStringLiteral("not base64 !")));
    EXPECT_FALSE(isMinisignPublicKey(minisignKey("Ed" + QByteArray(8, 'a'))));              // short record
    EXPECT_FALSE(isMinisignPublicKey(minisignKey("Xx" + QByteArray(40, 'a'))));             // wrong algorithm
    // Without the "untrusted comment:" prefix the first line is refused, even though the record
    // itself is valid.
    EXPECT_FALSE(isMinisignPublicKey(minisignKey("Ed" + QByteArray(40, 'a'), "a comment"))); // no comment line
}

TEST(AppConfig, ValidateConfigRefusesMalformedSettings) {
    EXPECT_TRUE(validateConfig(makeAppConfig(releaseSettings())).isEmpty());
    // A .test host passes: development names are refused only by validateReleaseConfig, and with
    // no updater section the updater checks are skipped.
    EXPECT_TRUE(validateConfig(makeAppConfig({QStringLiteral("api.velinora.test"), {}, {}, {}})).isEmpty());
    // Development builds may use the loopback school server for updates.
    BuildSettings dev = releaseSettings();
    dev.updateEndpoint = QStringLiteral("http://127.0.0.1:58081/ostrel-conf/teacher/production/desktop.json");
    EXPECT_TRUE(validateConfig(makeAppConfig(dev)).isEmpty());

    struct Case { const char* what; BuildSettings settings; };
    BuildSettings badHost = releaseSettings();
    badHost.apiHosts = QStringLiteral("api.velinora.vn,evil'");
    BuildSettings badEndpoint = releaseSettings();
    badEndpoint.updateEndpoint = QStringLiteral("ftp://dl.velinora.vn/u.json");
    BuildSettings badKey = releaseSettings();
    badKey.updatePublicKey = QStringLiteral("QUJD");
    const Case cases[] = {{"host", badHost}, {"endpoint", badEndpoint}, {"key", badKey}};
    // Each bad setting yields exactly one problem, so one mistake does not cascade into other
    // messages.
    for (const Case& c : cases) EXPECT_EQ(validateConfig(makeAppConfig(c.settings)).size(), 1) << c.what;
}

TEST(AppConfig, ReleaseRefusesUnsetPlainAndDevelopmentEndpoints) {
    EXPECT_TRUE(validateReleaseConfig(makeAppConfig(releaseSettings()), kReleaseEndpoints).isEmpty());

    struct Case { const char* what; std::function<void(BuildSettings&, QList<NamedEndpoint>&)> change; };
    const Case cases[] = {
        {"no updater endpoint", [](BuildSettings& s, auto&) { s.updateEndpoint.clear(); }},
        {"no updater key", [](BuildSettings& s, auto&) { s.updatePublicKey.clear(); }},
        {"plain http updater", [](BuildSettings& s, auto&) { s.updateEndpoint = "http://dl.velinora.vn/u.json"; }},
        {"loopback updater", [](BuildSettings& s, auto&) { s.updateEndpoint = "https://127.0.0.1:58081/u.json"; }},
        {"plain http GraphQL", [](BuildSettings&, QList<NamedEndpoint>& e) { e[0].url = "http://api.velinora.vn/edu/graphql"; }},
        {"unset GraphQL", [](BuildSettings&, QList<NamedEndpoint>& e) { e[0].url.clear(); }},
        {"plain ws control channel", [](BuildSettings&, QList<NamedEndpoint>& e) { e[1].url = "ws://api.velinora.vn/edu/ws"; }},
        {"development GraphQL", [](BuildSettings&, QList<NamedEndpoint>& e) { e[0].url = "https://localhost/edu/graphql"; }},
        {"no API hosts", [](BuildSettings& s, auto&) { s.apiHosts.clear(); }},
        {"placeholder API host", [](BuildSettings& s, auto&) { s.apiHosts = "api.velinora.test"; }},
        {"placeholder media host", [](BuildSettings& s, auto&) { s.liveKitHosts = "live.velinora.vn,127.0.0.1:7880"; }},
    };
    for (const Case& c : cases) {
        BuildSettings settings = releaseSettings();
        QList<NamedEndpoint> endpoints = kReleaseEndpoints;
        c.change(settings, endpoints);
        EXPECT_EQ(validateReleaseConfig(makeAppConfig(settings), endpoints).size(), 1) << c.what;
    }
}

#if defined(__GLIBC__) || defined(Q_OS_MACOS)
TEST(ConfigLoader, BuildsOnAThreadThatReallyHasEightMebibytesOfStack) {
#if defined(__GLIBC__)
    // Threads that do not ask for a stack size get a small one while this lives, so the stack
    // measured below can only come from the configuration thread asking for it.
    const SmallDefaultThreadStack small;
    // Stops the test if the default could not be lowered, since the stack check below would then
    // prove nothing.
    ASSERT_TRUE(small.active());
    std::size_t unasked = 0;
    std::thread([&] { unasked = currentThreadStackBytes(); }).join();
    // A thread that asks for no size now gets 256 KiB, so the 8 MiB measured later must have been
    // requested for the configuration thread.
    ASSERT_EQ(unasked, SmallDefaultThreadStack::kBytes);
#endif
    const BuildSettings dev{QStringLiteral("api.velinora.test"), QStringLiteral("live.velinora.test"),
                            QStringLiteral("http://127.0.0.1:58081/ostrel-conf/teacher/production/desktop.json"), {}};
    const pthread_t caller = pthread_self();
    bool onCaller = true;
    std::size_t stack = 0;
    // The callback records which thread it ran on and that thread's stack size.
    const ConfigOutcome outcome = loadAppConfigOnConfigThread(dev, false, {}, [&] {
        onCaller = pthread_equal(pthread_self(), caller) != 0;
        stack = currentThreadStackBytes();
    });
    ASSERT_TRUE(outcome.config);
    EXPECT_FALSE(onCaller) << "built on the calling thread";
    // 8 MiB is 8 * 1024 * 1024 = 8,388,608 bytes; a larger stack also passes.
    EXPECT_GE(stack, std::size_t(8) * 1024 * 1024);
}
#endif

TEST(ConfigLoader, ReleaseBuildsRefuseDevelopmentSettings) {
    const BuildSettings dev{QStringLiteral("api.velinora.test"), QStringLiteral("live.velinora.test"),
                            QStringLiteral("http://127.0.0.1:58081/ostrel-conf/teacher/production/desktop.json"), {}};
    // Passed false, the loader accepts these development settings and reports no problems.
    const ConfigOutcome development = loadAppConfigOnConfigThread(dev, false, {});
    ASSERT_TRUE(development.config);
    EXPECT_TRUE(development.problems.isEmpty());
    // No key was given, so makeAppConfig left out the updater section.
    EXPECT_FALSE(updaterAvailable(*development.config));

    // Passed true with the release endpoints, the same settings yield problems and no
    // configuration.
    const ConfigOutcome refused = loadAppConfigOnConfigThread(dev, true, kReleaseEndpoints);
    EXPECT_FALSE(refused.config);
    EXPECT_FALSE(refused.problems.isEmpty());

    // Release settings pass every check and carry an updater section.
    const ConfigOutcome release = loadAppConfigOnConfigThread(releaseSettings(), true, kReleaseEndpoints);
    ASSERT_TRUE(release.config);
    EXPECT_TRUE(updaterAvailable(*release.config));
}
