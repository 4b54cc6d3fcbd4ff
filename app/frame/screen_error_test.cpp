/*
 * Runs isScreenBreakingError over a table of QML messages and checks each verdict, printing the
 * message when one fails.
 */
#include "app/frame/screen_error.h"

#include <gtest/gtest.h>

namespace vl::frame {
namespace {

struct Case {
    const char* description;
    bool breaking;
};

TEST(ScreenError, ScriptErrorsAndFailedAssignmentsBreakAScreen) {
    // The cases show that leading spaces are trimmed before the prefix check, that an empty
    // message is not breaking, and that a known prefix counts only at the start of the message.
    const Case cases[] = {
        {"TypeError: Cannot read property 'title' of null", true},
        {"ReferenceError: cardz is not defined", true},
        {"RangeError: Maximum call stack size exceeded.", true},
        {"Error: the preview failed on purpose", true},
        {"  TypeError: Property 'open' of object QObject(0x1) is not a function", true},
        {"Unable to assign [undefined] to QString", true},
        {"Unable to assign QObject* to MyDayController*", true},
        {"QML Rectangle: Binding loop detected for property \"width\"", false},
        {"Could not set initial property model", false},
        {"Some widget is deprecated", false},
        {"", false},
        // Only the start of the message names its kind.
        {"Binding: a TypeError: inside a text is not a script error", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isScreenBreakingError(QString::fromUtf8(c.description)), c.breaking) << c.description;
}

} // namespace
} // namespace vl::frame
