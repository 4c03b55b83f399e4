/*
 * Supplies the type information for the enumerations and sets of fmx_types.h and lets cursor
 * numbers be read and written as names. Each KV_REFLECT_ENUM line gives a type its member names,
 * and KV_REFLECT_SET follows for the set types. TCursor is handled as an integer instead: its
 * names stand in kCursors, which one function searches by name and the other by number, and both
 * are handed to the type description.
 */
#include "platform/ui/fmx_types.h"

#include "platform/rtl/integer_consts.h"
#include "platform/rtl/names.h"
#include "platform/rtl/reflection_builder.h"

namespace kv {

// The names are matched by position, so each list must keep the order and number of the members in
// the header. Client, for example, is the tenth entry in both places and has the value 9.
KV_REFLECT_ENUM(TAlignLayout, "None", "Top", "Left", "Right", "Bottom", "MostTop", "MostBottom", "MostLeft",
                "MostRight", "Client", "Contents", "Center", "VertCenter", "HorzCenter", "Horizontal",
                "Vertical", "Scale", "Fit", "FitLeft", "FitRight")
KV_REFLECT_ENUM(TAnchorKind, "akLeft", "akTop", "akRight", "akBottom")
KV_REFLECT_SET(TAnchors)
KV_REFLECT_ENUM(TMouseButton, "mbLeft", "mbRight", "mbMiddle")
KV_REFLECT_ENUM(TShiftStateItem, "ssShift", "ssAlt", "ssCtrl", "ssLeft", "ssRight", "ssMiddle", "ssDouble",
                "ssTouch", "ssPen", "ssCommand", "ssHorizontal")
KV_REFLECT_SET(TShiftState)
KV_REFLECT_ENUM(TCorner, "TopLeft", "TopRight", "BottomLeft", "BottomRight")
KV_REFLECT_SET(TCorners)
KV_REFLECT_ENUM(TCornerType, "Round", "Bevel", "InnerRound", "InnerLine")
KV_REFLECT_ENUM(TSide, "Top", "Left", "Bottom", "Right")
KV_REFLECT_SET(TSides)
KV_REFLECT_ENUM(TTextAlign, "Center", "Leading", "Trailing")
KV_REFLECT_ENUM(TTextTrimming, "None", "Character", "Word")
KV_REFLECT_ENUM(TStyledSetting, "Family", "Size", "Style", "FontColor", "Other")
KV_REFLECT_SET(TStyledSettings)
KV_REFLECT_ENUM(TFontStyle, "fsBold", "fsItalic", "fsUnderline", "fsStrikeOut")
KV_REFLECT_SET(TFontStyles)
KV_REFLECT_ENUM(TBrushKind, "None", "Solid", "Gradient", "Bitmap", "Resource")
KV_REFLECT_ENUM(TGradientStyle, "Linear", "Radial")
KV_REFLECT_ENUM(TWrapMode, "Tile", "TileOriginal", "TileStretch")
KV_REFLECT_ENUM(TStrokeCap, "Flat", "Round")
KV_REFLECT_ENUM(TStrokeJoin, "Miter", "Round", "Bevel")
KV_REFLECT_ENUM(TStrokeDash, "Solid", "Dash", "Dot", "DashDot", "DashDotDot", "Custom")
KV_REFLECT_ENUM(TImageWrapMode, "Original", "Fit", "Stretch", "Tile", "Center", "Place")
KV_REFLECT_ENUM(TOrientation, "Horizontal", "Vertical")
KV_REFLECT_ENUM(TFlowDirection, "LeftToRight", "RightToLeft")
KV_REFLECT_ENUM(TFlowJustify, "Left", "Right", "Center", "Justify")
KV_REFLECT_ENUM(TLineType, "Diagonal", "Top", "Left", "Bottom", "Right")
KV_REFLECT_ENUM(TInteractiveGesture, "Zoom", "Pan", "Rotate", "TwoFingerTap", "PressAndTap", "LongTap",
                "DoubleTap")
KV_REFLECT_SET(TInteractiveGestures)
KV_REFLECT_ENUM(TFormPosition, "Designed", "Default", "DefaultPosOnly", "DefaultSizeOnly", "ScreenCenter",
                "DesktopCenter", "MainFormCenter", "OwnerFormCenter")
KV_REFLECT_ENUM(TWindowState, "wsNormal", "wsMinimized", "wsMaximized")
KV_REFLECT_ENUM(TFmxFormBorderStyle, "None", "Single", "Sizeable", "ToolWindow", "SizeToolWin")
KV_REFLECT_ENUM(TFormStyle, "Normal", "Popup", "StayOnTop")
KV_REFLECT_ENUM(TBorderIcon, "biSystemMenu", "biMinimize", "biMaximize", "biHelp")
KV_REFLECT_SET(TBorderIcons)
KV_REFLECT_ENUM(TCloseAction, "caNone", "caHide", "caFree", "caMinimize")
KV_REFLECT_ENUM(TDeviceKind, "Desktop", "iPhone", "iPad")
KV_REFLECT_SET(TDeviceKinds)

namespace {

struct TCursorName {
    const char16_t* Name;
    int Value;
};
// The numbers are repeated from the constants in fmx_types.h and must stay equal to them. Two
// names share -22, and their order matters: crSizeAll has to stand before crSize to be the one
// that is written.
constexpr TCursorName kCursors[] = {
    {u"crDefault", 0},     {u"crNone", -1},     {u"crArrow", -2},      {u"crCross", -3},
    {u"crIBeam", -4},      {u"crSizeNESW", -6}, {u"crSizeNS", -7},     {u"crSizeNWSE", -8},
    {u"crSizeWE", -9},     {u"crUpArrow", -10}, {u"crHourGlass", -11}, {u"crDrag", -12},
    {u"crNoDrop", -13},    {u"crHSplit", -14},  {u"crVSplit", -15},    {u"crMultiDrag", -16},
    {u"crSQLWait", -17},   {u"crNo", -18},      {u"crAppStart", -19},  {u"crHelp", -20},
    {u"crHandPoint", -21}, {u"crSizeAll", -22}, {u"crSize", -22},
};

// Turns crHandPoint into -21. For an unknown name the result is false and value is left untouched.
bool CursorIdentToInt(const QString& ident, std::int64_t& value) {
    for (const TCursorName& c : kCursors)
        if (SameName(ident, QStringView(c.Name))) {
            value = c.Value;
            return true;
        }
    return false;
}

// The first match wins, so -22 gives crSizeAll. A number without an entry, such as -5, returns
// false and leaves ident as it was.
bool CursorIntToIdent(std::int64_t value, QString& ident) {
    for (const TCursorName& c : kCursors)
        if (c.Value == value) {
            ident = QString::fromUtf16(c.Name);
            return true;
        }
    return false;
}

} // namespace

// The parameter only selects the overload and is not read, so callers may pass null. The
// description is made at the first call and shared afterwards.
const TTypeInfo* KvTypeInfo(const TCursor*) {
    static const TTypeInfo* type =
        MakeIntegerTypeWithConsts("TCursor", 2, TOrdType::otSWord, &CursorIdentToInt, &CursorIntToIdent);
    return type;
}

} // namespace kv
