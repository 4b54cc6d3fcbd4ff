import QtQuick

// Text in the kit's type scale. Plain text by default, so server and user strings never render markup.
// variant: "caption" 12, "small" 14, "body" 16, "bodyStrong" 16/600, "title" 20/600,
// "headline" 24/600, "display" 32/700.
Text {
    id: root
    property string variant: "body"

    readonly property bool _heading: variant === "title" || variant === "headline" || variant === "display"

    color: Theme.ink
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    font.family: Theme.fontFamily
    font.pixelSize: {
        switch (variant) {
        case "caption": return Theme.fontCaption
        case "small": return Theme.fontSmall
        case "title": return Theme.fontTitle
        case "headline": return Theme.fontHeadline
        case "display": return Theme.fontDisplay
        default: return Theme.fontBody
        }
    }
    font.weight: {
        switch (variant) {
        case "bodyStrong":
        case "title":
        case "headline": return Theme.weightSemiBold
        case "display": return Theme.weightBold
        default: return Theme.weightRegular
        }
    }
    lineHeightMode: Text.ProportionalHeight
    lineHeight: _heading ? Theme.lineHeightHeading : Theme.lineHeightBody
    // Qt adds the extra line height below each line; moving the glyphs down by half of it centres
    // them in their line boxes, so single lines align with icons and buttons beside them.
    readonly property real _halfLeading: Math.round(metrics.height * (lineHeight - 1) / 2)
    topPadding: _halfLeading
    bottomPadding: -_halfLeading

    FontMetrics {
        id: metrics
        font: root.font
    }

    Accessible.role: _heading ? Accessible.Heading : Accessible.StaticText
    Accessible.name: text
}
