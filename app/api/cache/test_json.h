/*
 * Parses JSON literals into objects and prints objects as compact text, so tests can compare them
 * as strings.
 */
#pragma once
// JSON literals for the cache's tests: J(R"({"a": 1})").
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace vl::api::cache::testing {

inline QJsonObject J(const char* json) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &error);
    // A parse failure is a non-fatal test failure naming the text; the empty object of the failed
    // document is returned.
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return doc.object();
}

inline std::string text(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace vl::api::cache::testing
