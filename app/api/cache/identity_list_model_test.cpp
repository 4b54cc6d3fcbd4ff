/*
 * Drives IdentityListModel through several setRows calls. QAbstractItemModelTester checks the
 * model's consistency, and signal spies count each kind of change notification. The assertions
 * expect updates to arrive as inserts, removes, moves and data changes, never as a reset.
 */
#include "app/api/cache/identity_list_model.h"

#include "app/api/cache/test_json.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace vl::api::cache {
namespace {

// Every row has the same type and its own id, so each row's identity comes from that id.
QJsonArray people(std::initializer_list<std::pair<const char*, const char*>> rows) {
    QJsonArray out;
    for (const auto& [id, name] : rows) out.append(QJsonObject{{"__typename", "RoomPerson"}, {"id", id}, {"fullName", name}});
    return out;
}

class IdentityListModelTest : public ::testing::Test {
protected:
    IdentityListModel model{{"id", "fullName"}};
    // Warning mode reports broken model rules as warnings rather than aborting the test.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Warning};
    QSignalSpy resets{&model, &QAbstractItemModel::modelReset};
    QSignalSpy inserted{&model, &QAbstractItemModel::rowsInserted};
    QSignalSpy removed{&model, &QAbstractItemModel::rowsRemoved};
    QSignalSpy moved{&model, &QAbstractItemModel::rowsMoved};
    QSignalSpy changed{&model, &QAbstractItemModel::dataChanged};

    QStringList names() {
        QStringList out;
        // Qt::UserRole + 3 is fullName, the second configured field.
        for (int i = 0; i < model.rowCount(); ++i) out << model.data(model.index(i), Qt::UserRole + 3).toString();
        return out;
    }
};

TEST_F(IdentityListModelTest, RowChangesByIdentityNeverAReset) {
    model.setRows(people({{"1", "An"}, {"2", "Bình"}, {"3", "Chi"}}));
    // Filling an empty model is one insert covering all three rows.
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(names(), QStringList({"An", "Bình", "Chi"}));

    // Chi moves to the front, Bình is renamed, Dũng joins at the end.
    model.setRows(people({{"3", "Chi"}, {"1", "An"}, {"2", "Bình B."}, {"4", "Dũng"}}));
    // One move is enough: the row with id 3 goes to the front, and the other two keep their order.
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(inserted.count(), 2);
    ASSERT_EQ(changed.count(), 1);
    // Row 2 is the renamed row, at its place after the move; the new fourth row counts as an
    // insert, not as a change.
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 2);
    EXPECT_EQ(names(), QStringList({"Chi", "An", "Bình B.", "Dũng"}));

    // An leaves.
    model.setRows(people({{"3", "Chi"}, {"2", "Bình B."}, {"4", "Dũng"}}));
    ASSERT_EQ(removed.count(), 1);
    // The second argument of rowsRemoved is the first removed row.
    EXPECT_EQ(removed[0][1].toInt(), 1);
    EXPECT_EQ(model.count(), 3);

    // The same rows again: nothing to tell.
    const int told = inserted.count() + removed.count() + moved.count() + changed.count();
    model.setRows(people({{"3", "Chi"}, {"2", "Bình B."}, {"4", "Dũng"}}));
    EXPECT_EQ(inserted.count() + removed.count() + moved.count() + changed.count(), told);
    EXPECT_EQ(resets.count(), 0);
}

TEST_F(IdentityListModelTest, RolesAndRowsWithoutIdentity) {
    const auto names = model.roleNames();
    EXPECT_EQ(names.value(Qt::UserRole + 1), "row");
    EXPECT_EQ(names.value(Qt::UserRole + 2), "id");
    EXPECT_EQ(names.value(Qt::UserRole + 3), "fullName");

    // The first two rows have no id and equal contents, so they share a default key, yet all three
    // become rows.
    model.setRows(QJsonArray{QJsonObject{{"label", "x"}}, QJsonObject{{"label", "x"}}, QJsonObject{{"label", "y"}}});
    EXPECT_EQ(model.count(), 3);
    // The rows get new positions and one "x" row leaves, all without a reset.
    model.setRows(QJsonArray{QJsonObject{{"label", "y"}}, QJsonObject{{"label", "x"}}});
    EXPECT_EQ(model.count(), 2);
    EXPECT_EQ(model.rowAt(0)["label"], "y");
    EXPECT_EQ(model.data(model.index(1), Qt::UserRole + 1).toMap().value("label"), "x");
    EXPECT_EQ(resets.count(), 0);
}

} // namespace
} // namespace vl::api::cache
