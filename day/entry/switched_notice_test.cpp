/*
 * Checks each combination of device label, link session and other window against the app's real
 * text table. Whole notices are compared, so a title, a text and the home flag are all checked
 * together.
 */
#include "day/entry/switched_notice.h"

#include "text/tables.h"

#include <gtest/gtest.h>

namespace vl::day {
namespace {

// The " " row shows that a whitespace-only label takes the unknown-device wording. The two
// other-window rows show that the device label is ignored there.
TEST(SwitchedNotice, WordingByDeviceLinkAndWindow) {
    const struct {
        const char* device;
        bool link;
        bool otherWindow;
        const char* title;
        const char* text;
        bool home;
    } cases[] = {
        {"MacBook của Hương", false, false, "Bạn đã chuyển sang máy khác",
         "Bạn đang dạy trên MacBook của Hương. Muốn dạy trên máy này, bấm Vào lớp ở Lớp của tôi.", true},
        {" ", false, false, "Bạn đã chuyển sang máy khác",
         "Bạn đang dạy trên một máy khác. Muốn dạy trên máy này, bấm Vào lớp ở Lớp của tôi.", true},
        {"iPad", true, false, "Bạn đã chuyển sang máy khác",
         "Đang dạy trên iPad. Muốn dạy trên máy này, mở lại liên kết vào lớp.", false},
        {"", true, false, "Bạn đã chuyển sang máy khác",
         "Đang dạy trên một máy khác. Muốn dạy trên máy này, mở lại liên kết vào lớp.", false},
        {"iPad", false, true, "Lớp đã mở ở thẻ trình duyệt khác",
         "Lớp này vừa mở ở một thẻ khác của trình duyệt nên thẻ này đã thoát. Dạy tiếp ở thẻ kia, hoặc bấm Vào lớp ở Lớp của tôi để dạy ở đây.",
         true},
        {"", true, true, "Lớp đã mở ở thẻ trình duyệt khác",
         "Lớp này vừa mở ở một thẻ khác của trình duyệt nên thẻ này đã thoát. Dạy tiếp ở thẻ kia, hoặc mở lại liên kết vào lớp để dạy ở đây.",
         false},
    };
    // Labels are converted with `fromUtf8` because the table holds Vietnamese text in UTF-8
    // literals.
    for (const auto& c : cases) {
        const SwitchedNotice n = switchedNotice(appTable(), QString::fromUtf8(c.device), c.link, c.otherWindow);
        EXPECT_EQ(n, (SwitchedNotice{QString::fromUtf8(c.title), QString::fromUtf8(c.text), c.home}))
            << c.device << " link " << c.link << " window " << c.otherWindow;
    }
}

} // namespace
} // namespace vl::day
