/*
 * Tests the control secret's format and freshness, the file's owner-only mode, overwriting an
 * existing file, and refusal of links, directories and missing parent folders.
 */
#include "devserver/control/control_secret.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vl::devserver;

namespace {

// Returns empty when the file cannot be read, so a refused write shows as unchanged or empty
// contents.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(ControlSecret, IsFreshHexEachTime) {
    const QByteArray a = newControlSecret();
    const QByteArray b = newControlSecret();
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{64}$").match(QString::fromLatin1(a)).hasMatch());
    EXPECT_NE(a, b);
}

TEST(ControlSecret, FileIsReadableByTheUserOnly) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("control");
    // The first secret is longer than the second, so the later check also proves the old tail was
    // truncated.
    ASSERT_EQ(writeControlSecret(path, "first-secret-longer"), "");
    EXPECT_EQ(contents(path), "first-secret-longer");
    // Qt reports the current user's bits alongside the owner's, hence both pairs.
    EXPECT_EQ(QFile::permissions(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    // An existing file left readable by others is narrowed and overwritten whole.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ReadOther | QFile::ReadGroup);
    ASSERT_EQ(writeControlSecret(path, "second"), "");
    EXPECT_EQ(contents(path), "second");
    EXPECT_FALSE(QFile::permissions(path) & (QFile::ReadOther | QFile::ReadGroup));
}

TEST(ControlSecret, RefusesLinksDirectoriesAndMissingFolders) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath("target");
    ASSERT_EQ(writeControlSecret(target, "keep"), "");
    const QString link = dir.filePath("link");
    ASSERT_TRUE(QFile::link(target, link));

    // Writing through a link fails, and the link's target keeps its old contents.
    EXPECT_NE(writeControlSecret(link, "evil"), "");
    EXPECT_EQ(contents(target), "keep");
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    EXPECT_NE(writeControlSecret(dir.filePath("sub"), "x"), "");
    // Missing parent folders are not created, so the write fails.
    EXPECT_NE(writeControlSecret(dir.filePath("missing/control"), "x"), "");
}

} // namespace
