import QtQuick
import Velinora.Ui

// The title of a sign-in form: a heading that takes the focus when its form opens, so a screen
// reader starts reading there. It is not a stop of its own in the tab chain: Tab goes on to the
// next control after it (the form's first field), Shift+Tab to the one before.
UiText {
    id: title
    variant: "headline"
    Accessible.role: Accessible.Heading
    Accessible.focusable: true

    Keys.onPressed: (event) => {
        if (event.modifiers & (Qt.ControlModifier | Qt.AltModifier)) return
        const backward = event.key === Qt.Key_Backtab
                         || (event.key === Qt.Key_Tab && (event.modifiers & Qt.ShiftModifier))
        if (event.key !== Qt.Key_Tab && !backward) return
        const next = title.nextItemInFocusChain(!backward)
        if (!next || next === title) return
        next.forceActiveFocus(backward ? Qt.BacktabFocusReason : Qt.TabFocusReason)
        event.accepted = true
    }
}
