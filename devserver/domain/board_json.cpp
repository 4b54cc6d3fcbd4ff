/*
 * Turns a PrepBoard into the JSON of a preparation board whose keys are the client's field names.
 * Pages come from livePageCount with ids made from the board id and a 1-based number, and each
 * material becomes one MATERIAL tab carrying its material object. Fields the prep board does not
 * track get fixed values: false, zero, null or empty arrays.
 */
#include "devserver/domain/board_json.h"

#include "devserver/domain/domain_json.h"

#include <QJsonArray>

namespace vl::dev {
namespace {

// Page ids are 1-based while indexes are 0-based: board "b" at index 0 gives "b-p1".
QString pageId(const PrepBoard& board, int index) { return QStringLiteral("%1-p%2").arg(board.id).arg(index + 1); }

// Only id and idx vary; every other field of a page has a fixed value.
QJsonObject pageJson(const QString& id, int index) {
    return {
        {"id", id},
        {"idx", index},
        {"deleted", false},
        {"thumbUrl", QJsonValue::Null},
        {"background", QStringLiteral("PLAIN")},
        {"backgroundUrl", QJsonValue::Null},
        {"assigned", false},
        {"title", QJsonValue::Null},
        {"broadcastId", QJsonValue::Null},
        {"dueAt", QJsonValue::Null},
        {"withdrawn", false},
        {"workDoneAt", QJsonValue::Null},
        {"workDoneLate", false},
        {"sourceIdx", QJsonValue::Null},
        {"link", QJsonValue::Null},
        {"shareId", QJsonValue::Null},
        {"ratio", QJsonValue::Null},
    };
}

// Only id, file name, kind, size, status, page progress and error code come from the material,
// with a missing error code sent as null; the rest are fixed, with TEACHER as the source and
// deletable set.
QJsonObject materialJson(const PrepBoard& board, const PrepMaterial& m) {
    return {
        {"id", m.id},
        {"subjectId", board.subjectId},
        {"fileName", m.fileName},
        {"kind", m.kind},
        {"bytes", QJsonValue(m.bytes)},
        {"status", m.status},
        {"pagesDone", m.pagesDone},
        {"pageCount", m.pageCount},
        {"warnings", QJsonArray()},
        {"errorCode", orNull(m.errorCode)},
        {"lastUsedAt", QJsonValue::Null},
        {"source", QStringLiteral("TEACHER")},
        {"channelName", QJsonValue::Null},
        {"deletable", true},
        {"deletedAt", QJsonValue::Null},
        {"usedSessionCount", QJsonValue::Null},
        {"sourceUrl", QJsonValue::Null},
        {"durationMs", QJsonValue::Null},
        {"mediaUrl", QJsonValue::Null},
    };
}

QJsonObject tabJson(const PrepBoard& board, const PrepMaterial& m, int index) {
    // The tab title drops the last extension: "notes.v2.pdf" gives "notes.v2", while a name with
    // no dot or with only a leading dot such as ".pdf" stays whole.
    QString title = m.fileName;
    const qsizetype dot = title.lastIndexOf(u'.');
    if (dot > 0) title.truncate(dot);
    return {
        {"boardId", m.tabBoardId},
        {"kind", QStringLiteral("MATERIAL")},
        {"tabIdx", index},
        {"title", title},
        {"sourcePageCount", m.pageCount},
        {"hidden", false},
        {"removed", false},
        {"headSeq", 0},
        {"currentPageId", QJsonValue::Null},
        {"material", materialJson(board, m)},
        {"playback", QJsonValue::Null},
    };
}

} // namespace

QJsonObject prepBoardJson(const PrepBoard& board) {
    QJsonArray pages;
    for (int i = 0; i < board.livePageCount; ++i) pages.append(pageJson(pageId(board, i), i));
    QJsonArray tabs;
    // Tab indexes follow the order of board.materials.
    for (std::size_t i = 0; i < board.materials.size(); ++i) tabs.append(tabJson(board, board.materials[i], int(i)));
    // The material counts feed the ready, converting and failed numbers of prepMaterials.
    const PrepMaterialCounts counts = board.materialCounts();
    return {
        {"id", board.id},
        {"kind", QStringLiteral("PREP")},
        {"sessionId", QJsonValue::Null},
        {"subjectId", board.subjectId},
        {"groupId", QJsonValue::Null},
        {"ownerId", board.ownerId},
        {"title", QJsonValue::Null},
        {"isTeacher", true},
        {"headSeq", 0},
        {"currentPageId", board.livePageCount > 0 ? QJsonValue(pageId(board, 0)) : QJsonValue(QJsonValue::Null)},
        {"visible", true},
        {"closedAt", QJsonValue::Null},
        {"followTeacher", false},
        {"permission", QJsonObject{{"writers", QJsonArray()},
                                   {"writersAuto", false},
                                   {"stageStudentId", QJsonValue::Null},
                                   {"version", 0},
                                   {"ownerId", board.ownerId},
                                   {"ownerLocked", false}}},
        {"options", QJsonObject{{"showAuthors", false},
                                {"spotlightSound", false},
                                {"readAloud", false},
                                {"mathFamily", QJsonValue::Null}}},
        {"stage", QJsonValue::Null},
        {"pages", pages},
        {"livePageCount", board.livePageCount},
        {"prepOn", board.date},
        {"prepMaterials", QJsonObject{{"ready", counts.ready}, {"converting", counts.converting}, {"failed", counts.failed}}},
        {"tabs", tabs},
    };
}

} // namespace vl::dev
