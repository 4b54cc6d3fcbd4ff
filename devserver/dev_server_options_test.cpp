/*
 * Table-driven gtest checks of the option parser and the listening line. Each case runs
 * parseDevServerOptions on a fresh argument list and compares the fields of the result. The tables
 * pin defaults, both value forms, last-wins repetition, loopback-only binding, value validation,
 * help handling and the exact output format.
 */
#include "devserver/dev_server_options.h"

#include <gtest/gtest.h>

using vl::devserver::listeningLine;
using vl::devserver::parseDevServerOptions;

namespace {

TEST(DevServerOptions, ParsesTheCommandLine) {
    // In rows where ok is false, port, bind and demo are placeholders and are never compared.
    struct Case {
        QStringList args;
        bool ok;
        quint16 port;
        QString bind;
        bool demo;
    };
    const Case cases[] = {
        {{}, true, 58081, "127.0.0.1", false},
        {{"--port", "0", "--demo"}, true, 0, "127.0.0.1", true},
        {{"--port=65535"}, true, 65535, "127.0.0.1", false},
        {{"--bind", "127.0.0.2", "--port", "9000"}, true, 9000, "127.0.0.2", false},
        {{"--bind=::1"}, true, 58081, "::1", false},
        {{"--port", "1", "--port", "2"}, true, 2, "127.0.0.1", false},
        {{"--bind", "10.0.0.1"}, false, 0, {}, false},
        {{"--bind", "0.0.0.0"}, false, 0, {}, false},
        {{"--bind", "::"}, false, 0, {}, false},
        {{"--bind", "192.168.1.5"}, false, 0, {}, false},
        {{"--bind", "localhost"}, false, 0, {}, false},
        {{"--bind"}, false, 0, {}, false},
        {{"--port"}, false, 0, {}, false},
        {{"--port", "65536"}, false, 0, {}, false},
        {{"--port", "-1"}, false, 0, {}, false},
        {{"--port", "80a"}, false, 0, {}, false},
        {{"--port="}, false, 0, {}, false},
        {{"--demo=yes"}, false, 0, {}, false},
        {{"--verbose"}, false, 0, {}, false},
        {{"stray"}, false, 0, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const auto r = parseDevServerOptions(c.args);
        // The parser's message is streamed on mismatch, so a wrongly refused row shows why it was
        // refused.
        ASSERT_EQ(r.options.has_value(), c.ok) << r.error.toStdString();
        // Checks that error is set exactly when options are absent, so no result carries both or
        // neither.
        EXPECT_EQ(r.error.isEmpty(), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(r.options->port, c.port);
        // Compares addresses as QHostAddress values, so "::1" is matched by value rather than by
        // string spelling.
        EXPECT_EQ(r.options->bind, QHostAddress(c.bind));
        EXPECT_EQ(r.options->demo, c.demo);
    }
}

TEST(DevServerOptions, ControlFileEnablesTheControlRoutes) {
    struct Case {
        QStringList args;
        bool ok;
        QString file;
    };
    const Case cases[] = {
        {{}, true, {}},
        {{"--control-file", "/tmp/x/secret"}, true, "/tmp/x/secret"},
        {{"--control-file=/tmp/a b"}, true, "/tmp/a b"},
        {{"--control-file"}, false, {}},
        {{"--control-file="}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const auto r = parseDevServerOptions(c.args);
        ASSERT_EQ(r.options.has_value(), c.ok) << r.error.toStdString();
        if (c.ok) {
            EXPECT_EQ(r.options->controlFile, c.file);
        }
    }
}

TEST(DevServerOptions, MediaKeyIdIsPlainText) {
    struct Case {
        QStringList args;
        bool ok;
        QString keyId;
    };
    const Case cases[] = {
        {{}, true, "devkey"},
        {{"--media-key-id", "school_key-2"}, true, "school_key-2"},
        {{"--media-key-id=K"}, true, "K"},
        {{"--media-key-id"}, false, {}},
        {{"--media-key-id="}, false, {}},
        {{"--media-key-id", "a\"b"}, false, {}},
        {{"--media-key-id", "key id"}, false, {}},
        {{"--media-key-id", QString(65, u'k')}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const auto r = parseDevServerOptions(c.args);
        ASSERT_EQ(r.options.has_value(), c.ok) << r.error.toStdString();
        if (c.ok) {
            EXPECT_EQ(r.options->mediaKeyId, c.keyId);
        }
    }
}

TEST(DevServerOptions, RefusalNamesTheAddress) {
    const auto r = parseDevServerOptions({"--bind", "10.0.0.1"});
    EXPECT_TRUE(r.error.contains("10.0.0.1"));
    EXPECT_TRUE(r.error.contains("loopback"));
}

TEST(DevServerOptions, HelpWinsOverEverythingElse) {
    // "--bogus" is never reached because "--help" returns first, and no options are produced even
    // though "--port 1" was valid.
    const auto r = parseDevServerOptions({"--port", "1", "--help", "--bogus"});
    EXPECT_TRUE(r.showHelp);
    EXPECT_FALSE(r.options);
}

TEST(DevServerOptions, ListeningLine) {
    EXPECT_EQ(listeningLine(QHostAddress("127.0.0.1"), 58081), "velinora-devserver listening on 127.0.0.1:58081");
    EXPECT_EQ(listeningLine(QHostAddress("::1"), 4000), "velinora-devserver listening on [::1]:4000");
}

} // namespace
