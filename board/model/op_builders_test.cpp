/*
 * Tests for the op builders. They check each builder's kind and page id, and that op_id stays
 * empty. They also cover the owner uid and text-wire props, clear and page ops, permission deltas,
 * option presence, playback rounding, stage-frame clamping, the showcase message and the stage
 * source choice.
 */
#include "board/model/op_builders.h"

#include <gtest/gtest.h>

namespace vl::board {
namespace {

const QString kBuilderPage = QStringLiteral("p1");

TEST(OpBuilders, PageAndKind)
{
    BObject object;
    object.id = QStringLiteral("o");
    object.type = ObjectType::Stroke;
    struct Case {
        const char* name;
        pb::Op op;
        pb::Op::KindCase kind;
        const char* page;
    };
    // Board-wide ops expect an empty page id, including setCurrentPageOp, whose page goes only
    // inside its own message.
    const Case cases[] = {
        {"add", addObjectOp(kBuilderPage, object), pb::Op::kAddObject, "p1"},
        {"props", setPropsOp(kBuilderPage, QStringLiteral("o"), {}), pb::Op::kSetProps, "p1"},
        {"delete", deleteOp(kBuilderPage, QStringLiteral("o")), pb::Op::kDelete, "p1"},
        {"reorder", reorderOp(kBuilderPage, QStringLiteral("o"), QStringLiteral("k")), pb::Op::kReorder, "p1"},
        {"clear", clearPageOp(kBuilderPage), pb::Op::kClearPage, "p1"},
        {"restore", restoreOp(kBuilderPage, 9), pb::Op::kRestore, "p1"},
        {"background", setPageBackgroundOp(kBuilderPage, Background::Grid), pb::Op::kSetPageBackground, "p1"},
        {"add page", addPageOp(kBuilderPage, 2), pb::Op::kAddPage, "p1"},
        {"delete page", deletePageOp(kBuilderPage), pb::Op::kDeletePage, "p1"},
        {"current page", setCurrentPageOp(kBuilderPage), pb::Op::kSetCurrentPage, ""},
        {"permission", setPermissionOp({}, false), pb::Op::kSetPermission, ""},
        {"options", setBoardOptionsOp({}), pb::Op::kSetBoardOptions, ""},
        {"visible", setBoardVisibleOp(true), pb::Op::kSetBoardVisible, ""},
        {"transform", transformObjectsOp(kBuilderPage, {}, IntTransform{}), pb::Op::kTransformObjects, "p1"},
        {"view", setViewOp(kBuilderPage, PageView{}, 1), pb::Op::kSetView, "p1"},
        {"view lock", setViewLockOp(true), pb::Op::kSetViewLock, ""},
        {"stage source", setStageSourceOp({QStringLiteral("b"), {}}), pb::Op::kSetStageSource, ""},
        {"playback", setPlaybackOp(QStringLiteral("t"), true, 5), pb::Op::kSetPlayback, ""},
        {"stage frame", setStageFrameOp(0, 0, 1, 1, false), pb::Op::kSetStageFrame, ""},
        {"showcase", setShowcaseOp(std::nullopt), pb::Op::kSetShowcase, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.op.kind_case(), c.kind) << c.name;
        EXPECT_EQ(c.op.page_id(), c.page) << c.name;
        // No builder sets op_id.
        EXPECT_TRUE(c.op.op_id().empty()) << c.name << ": the sync client fills it";
    }
}

TEST(OpBuilders, AddObjectOwnerAndProps)
{
    BObject object;
    object.id = QStringLiteral("o");
    object.type = ObjectType::Text;
    object.props.text = QStringLiteral("x");
    EXPECT_EQ(addObjectOp(kBuilderPage, object, QStringLiteral("stu")).add_object().object().uid(), "stu");
    // The default owner leaves uid empty.
    EXPECT_TRUE(addObjectOp(kBuilderPage, object).add_object().object().uid().empty());
    // SetProps uses the text-wire form.
    const pb::Op set = setPropsOp(kBuilderPage, QStringLiteral("o"), object.props);
    // The props hold only text, yet bold and runs are present in the text-wire form.
    EXPECT_TRUE(set.set_props().props().has_bold());
    EXPECT_TRUE(set.set_props().props().has_runs());
}

TEST(OpBuilders, ClearsAndPages)
{
    EXPECT_EQ(clearPageOp(kBuilderPage).clear_page().scope(), pb::CLEAR_SCOPE_UNSPECIFIED);
    // The scoped clear carries the scope, the author uids and the sender's predicted object ids.
    const pb::Op scoped = scopedClearOp(kBuilderPage, pb::CLEAR_SCOPE_AUTHORS, {QStringLiteral("u")}, {QStringLiteral("o1")});
    EXPECT_EQ(scoped.clear_page().scope(), pb::CLEAR_SCOPE_AUTHORS);
    EXPECT_EQ(scoped.clear_page().authors(0), "u");
    EXPECT_EQ(scoped.clear_page().object_ids(0), "o1");

    // Without a background the page gets UNSPECIFIED.
    EXPECT_EQ(addPageOp(kBuilderPage, 3).add_page().background(), pb::PAGE_BACKGROUND_UNSPECIFIED);
    EXPECT_EQ(addPageOp(kBuilderPage, 3, Background::Oli).add_page().background(), pb::PAGE_BACKGROUND_OLI);
    const pb::Op linked = addLinkedPageOp(kBuilderPage, 1, QStringLiteral("tab"), QStringLiteral("slide"));
    EXPECT_EQ(linked.add_page().link().board_id(), "tab");
    EXPECT_EQ(linked.add_page().link().page_id(), "slide");
    EXPECT_EQ(linked.add_page().idx(), 1u);
}

TEST(OpBuilders, PermissionAndOptions)
{
    const pb::Op full = setPermissionOp({QStringLiteral("a"), QStringLiteral("b")}, true);
    EXPECT_EQ(full.set_permission().writers_size(), 2);
    EXPECT_TRUE(full.set_permission().writers_auto());
    EXPECT_EQ(full.set_permission().add_size(), 0);
    const pb::Op delta = setPermissionOp({QStringLiteral("a")}, false, PermDelta{{QStringLiteral("a")}, {}});
    EXPECT_EQ(delta.set_permission().add(0), "a");
    // A delta fills the add list, while writers still carries the full set.
    EXPECT_EQ(delta.set_permission().writers_size(), 1) << "the sender still fills the full set";

    BoardOptionsPatch patch;
    patch.readAloud = false;
    // mathFamily 0 is sent as a present field whose value equals the UNSPECIFIED enum.
    patch.mathFamily = 0;
    const pb::SetBoardOptions options = setBoardOptionsOp(patch).set_board_options();
    EXPECT_FALSE(options.has_show_authors());
    EXPECT_TRUE(options.has_read_aloud());
    EXPECT_TRUE(options.has_math_family());
    EXPECT_EQ(options.math_family(), pb::SUBJECT_FAMILY_UNSPECIFIED);
}

TEST(OpBuilders, PlaybackStageFrameAndShowcase)
{
    EXPECT_EQ(setPlaybackOp(QStringLiteral("t"), true, 1234.5).set_playback().position_ms(), 1235u);
    // A negative position is raised to 0.
    EXPECT_EQ(setPlaybackOp(QStringLiteral("t"), false, -40).set_playback().position_ms(), 0u);
    EXPECT_EQ(setPlaybackOp(QStringLiteral("t"), false, 0).set_playback().state(), pb::PLAYBACK_STATE_PAUSED);

    struct Case {
        double x, y, w, h;
        std::uint32_t ex, ey, ew, eh;
    };
    const Case cases[] = {
        {0.25, 0.5, 0.5, 0.25, 2500, 5000, 5000, 2500},
        {0.8, 0.9, 0.5, 0.5, 8000, 9000, 2000, 1000}, // w and h limited to what is left
        {-1, 2, 3, -0.2, 0, 10000, 10000, 0},
        {0.123456, 0, 0.00006, 1, 1235, 0, 1, 10000},
    };
    for (const Case& c : cases) {
        const pb::StageFrame f = setStageFrameOp(c.x, c.y, c.w, c.h, true).set_stage_frame().frame();
        EXPECT_EQ((std::array{f.x(), f.y(), f.w(), f.h()}), (std::array{c.ex, c.ey, c.ew, c.eh})) << c.x << "," << c.y;
        EXPECT_TRUE(f.maximized());
    }

    // Stopping sends a message with no bytes set.
    EXPECT_EQ(setShowcaseOp(std::nullopt).set_showcase().ByteSizeLong(), 0u) << "stop: an empty message";
    const pb::SetShowcase show
        = setShowcaseOp(ShowcaseCmd{QStringLiteral("ws"), QString(), true, false}).set_showcase();
    EXPECT_EQ(show.workspace_id(), "ws");
    EXPECT_TRUE(show.show_name());

    // With an empty board id and a share id, the share id selects the source case.
    EXPECT_EQ(setStageSourceOp({QString(), QStringLiteral("share")}).set_stage_source().source_case(),
        pb::SetStageSource::kShareId);
    EXPECT_EQ(setStageSourceOp({QStringLiteral("board"), {}}).set_stage_source().board_id(), "board");
}

} // namespace
} // namespace vl::board
