pragma Singleton
import QtQuick
import Velinora.Ui

// Design tokens shared by every screen: colours, spacing, radii, type, elevation and motion.
QtObject {
    // --- Colour -------------------------------------------------------------------------------
    readonly property color ink: "#1C1939"
    readonly property color inkMuted: "#595676"
    readonly property color lineStrong: "#817EA7"
    readonly property color line: "#DAD9EE"
    readonly property color surface: "#FFFFFF"
    readonly property color canvas: "#F6F5FB"
    readonly property color accent: "#2447C9"
    readonly property color accentSoft: "#E6ECFF"
    readonly property color success: "#1D7140"
    readonly property color warning: "#B45309"
    readonly property color danger: "#BC2E29"
    readonly property color highlight: "#FFD400"

    // Pressed and hovered shades of the filled buttons, and soft tints for banners and states.
    readonly property color accentHover: Qt.darker(accent, 1.12)
    readonly property color accentPressed: Qt.darker(accent, 1.28)
    readonly property color dangerHover: Qt.darker(danger, 1.12)
    readonly property color dangerPressed: Qt.darker(danger, 1.28)
    readonly property color inkOnFill: "#FFFFFF"
    readonly property color hoverFill: "#EFEEF8"
    readonly property color pressedFill: "#E4E3F2"
    readonly property color successSoft: Qt.tint(surface, "#1F1D7140")
    readonly property color warningSoft: Qt.tint(surface, "#1FB45309")
    readonly property color dangerSoft: Qt.tint(surface, "#1FBC2E29")
    readonly property color infoSoft: accentSoft
    readonly property color disabledFill: "#ECEBF4"
    readonly property color disabledInk: "#9C9AB5"
    readonly property color scrim: Qt.rgba(0.11, 0.098, 0.224, 0.45)   // ink at 45 %

    // Dark surfaces (the live stage, chalk boards) with their light text.
    readonly property color stage: "#22272B"
    readonly property color chalkboard: "#1F4A36"
    readonly property color inkOnDark: "#F4F4EE"

    // --- Spacing (4 px grid) ------------------------------------------------------------------
    readonly property int space4: 4
    readonly property int space8: 8
    readonly property int space12: 12
    readonly property int space16: 16
    readonly property int space24: 24
    readonly property int space32: 32
    readonly property int space48: 48

    // --- Radii ----------------------------------------------------------------------------------
    readonly property int radiusControl: 6
    readonly property int radiusCard: 10
    readonly property int radiusDialog: 16

    // --- Type -----------------------------------------------------------------------------------
    readonly property string fontFamily: UiSettings.fontFamily
    readonly property int fontCaption: 12
    readonly property int fontSmall: 14
    readonly property int fontBody: 16
    readonly property int fontTitle: 20
    readonly property int fontHeadline: 24
    readonly property int fontDisplay: 32
    readonly property int weightRegular: Font.Normal     // 400
    readonly property int weightSemiBold: Font.DemiBold  // 600
    readonly property int weightBold: Font.Bold          // 700
    // Vietnamese stacks marks above and below: body text never goes under 1.4.
    readonly property real lineHeightBody: 1.4
    readonly property real lineHeightHeading: 1.3
    // Figures for numbers that change. Qt 6.4 cannot switch on the font's "tnum" feature, so this is
    // the UI face itself; TabularText gives true fixed-width digits where columns must not move.
    readonly property font tabularFont: Qt.font({ family: fontFamily, pixelSize: fontBody })

    // --- Controls -------------------------------------------------------------------------------
    readonly property int controlHeight: 40
    readonly property int focusRingWidth: 2

    // --- Elevation: one soft shadow for floating things ------------------------------------------
    readonly property color shadowColor: "#1C1939"
    readonly property int shadowRadius: 16
    readonly property int shadowOffsetY: 6

    // --- Motion (ease-out; zero with reduced motion) -------------------------------------------
    readonly property bool reducedMotion: UiSettings.reducedMotion
    readonly property int motionFast: reducedMotion ? 0 : 120
    readonly property int motionNormal: reducedMotion ? 0 : 160
    readonly property int motionSlow: reducedMotion ? 0 : 220
    readonly property int easing: Easing.OutCubic
}
