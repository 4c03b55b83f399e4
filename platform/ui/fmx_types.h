/*
 * Defines the small value types that UI classes share: enumerations, sets over them, modal results
 * and cursor numbers. Every enumeration takes one byte except TCursor, which takes two. The
 * KvTypeInfo overloads lead from a type to its description, and TTypeTraits for TCursor adds the
 * conversion to and from Variant. The name lists in fmx_types.cpp depend on the order of the
 * members here.
 */
#pragma once
// The UI layer's enumerations and sets, by the platform's names: scoped
// ones (TAlignLayout::Client) where the platform's are scoped, so form text
// spells them "Align = Client"; prefixed ones (akLeft, ssShift) where the
// platform prefixes them. Every one is described for type information.

#include "platform/rtl/reflection_values.h"

#include <cstdint>

namespace kv {

// Values count up from 0 in this order. A member inserted in the middle shifts the numbers after
// it and needs its name at the same place in fmx_types.cpp.
enum class TAlignLayout : std::uint8_t {
    None,
    Top,
    Left,
    Right,
    Bottom,
    MostTop,
    MostBottom,
    MostLeft,
    MostRight,
    Client,
    Contents,
    Center,
    VertCenter,
    HorzCenter,
    Horizontal,
    Vertical,
    Scale,
    Fit,
    FitLeft,
    FitRight,
};

enum TAnchorKind : std::uint8_t { akLeft, akTop, akRight, akBottom };
using TAnchors = TSet<TAnchorKind, 1>;
// A constexpr at namespace scope has internal linkage, so this header can define it for several
// source files without a clash when linking.
constexpr TAnchors kDefaultAnchors{akLeft, akTop};

enum TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle };

// The second argument of TSet goes with the number of members: the sets in this file over three to
// seven members use 1, and the one over these eleven uses 2. Check it when adding members.
enum TShiftStateItem : std::uint8_t {
    ssShift,
    ssAlt,
    ssCtrl,
    ssLeft,
    ssRight,
    ssMiddle,
    ssDouble,
    ssTouch,
    ssPen,
    ssCommand,
    ssHorizontal,
};
using TShiftState = TSet<TShiftStateItem, 2>;

// The order is row by row, not around the shape: BottomLeft is 2 and BottomRight is 3. Code that
// goes round the corners by number would take the lower two the wrong way about.
enum class TCorner : std::uint8_t { TopLeft, TopRight, BottomLeft, BottomRight };
using TCorners = TSet<TCorner, 1>;
// The members are listed by hand here, as in kAllSides and kAllStyledSettings, so a new member
// must be added to its constant too.
constexpr TCorners kAllCorners{TCorner::TopLeft, TCorner::TopRight, TCorner::BottomLeft,
                               TCorner::BottomRight};
enum class TCornerType : std::uint8_t { Round, Bevel, InnerRound, InnerLine };

// The order differs from TAnchorKind, and no side has the same number in both: left is 1 here and
// 0 there, right is 3 here and 2 there. Convert by name, not by a cast.
enum class TSide : std::uint8_t { Top, Left, Bottom, Right };
using TSides = TSet<TSide, 1>;
constexpr TSides kAllSides{TSide::Top, TSide::Left, TSide::Bottom, TSide::Right};

// Center is 0, so a zero-initialised value means centred text, not Leading.
enum class TTextAlign : std::uint8_t { Center, Leading, Trailing };
// None also occurs in TAlignLayout, TBrushKind and TFmxFormBorderStyle; that works only because
// these enumerations are scoped.
enum class TTextTrimming : std::uint8_t { None, Character, Word };
enum class TStyledSetting : std::uint8_t { Family, Size, Style, FontColor, Other };
using TStyledSettings = TSet<TStyledSetting, 1>;
constexpr TStyledSettings kAllStyledSettings{TStyledSetting::Family, TStyledSetting::Size,
                                             TStyledSetting::Style, TStyledSetting::FontColor,
                                             TStyledSetting::Other};
enum TFontStyle : std::uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle, 1>;

enum class TBrushKind : std::uint8_t { None, Solid, Gradient, Bitmap, Resource };
enum class TGradientStyle : std::uint8_t { Linear, Radial };
enum class TWrapMode : std::uint8_t { Tile, TileOriginal, TileStretch };
enum class TStrokeCap : std::uint8_t { Flat, Round };
enum class TStrokeJoin : std::uint8_t { Miter, Round, Bevel };
enum class TStrokeDash : std::uint8_t { Solid, Dash, Dot, DashDot, DashDotDot, Custom };
enum class TImageWrapMode : std::uint8_t { Original, Fit, Stretch, Tile, Center, Place };
enum class TOrientation : std::uint8_t { Horizontal, Vertical };
enum class TFlowDirection : std::uint8_t { LeftToRight, RightToLeft };
enum class TFlowJustify : std::uint8_t { Left, Right, Center, Justify };
// Diagonal comes first and shifts the sides by one against TSide: Left is 2 here and 1 there.
enum class TLineType : std::uint8_t { Diagonal, Top, Left, Bottom, Right };

enum class TInteractiveGesture : std::uint8_t {
    Zoom,
    Pan,
    Rotate,
    TwoFingerTap,
    PressAndTap,
    LongTap,
    DoubleTap
};
using TInteractiveGestures = TSet<TInteractiveGesture, 1>;

// Forms and dialogs.
enum class TFormPosition : std::uint8_t {
    Designed,
    Default,
    DefaultPosOnly,
    DefaultSizeOnly,
    ScreenCenter,
    DesktopCenter,
    MainFormCenter,
    OwnerFormCenter,
};
enum TWindowState : std::uint8_t { wsNormal, wsMinimized, wsMaximized };
enum class TFmxFormBorderStyle : std::uint8_t { None, Single, Sizeable, ToolWindow, SizeToolWin };
enum class TFormStyle : std::uint8_t { Normal, Popup, StayOnTop };
enum TBorderIcon : std::uint8_t { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon, 1>;
enum TCloseAction : std::uint8_t { caNone, caHide, caFree, caMinimize };
enum class TDeviceKind : std::uint8_t { Desktop, iPhone, iPad };
using TDeviceKinds = TSet<TDeviceKind, 1>;

using TModalResult = int;
// TModalResult is another name for int, so other numbers are accepted as results too, and it
// cannot have a KvTypeInfo overload apart from that of int.
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrClose = 8;
constexpr TModalResult mrHelp = 9;
constexpr TModalResult mrTryAgain = 10;
constexpr TModalResult mrContinue = 11;
constexpr TModalResult mrAll = 12;
// The pair stands in the opposite order to mrYes (6) and mrNo (7): NoToAll is 13 and YesToAll is
// 14. No fixed offset leads from one pair to the other.
constexpr TModalResult mrNoToAll = 13;
constexpr TModalResult mrYesToAll = 14;

// Cursors: a distinct small integer whose values form text writes as
// identifiers (crHandPoint).
enum TCursor : std::int16_t {};
// TCursor has no enumerators, but its fixed underlying type makes every 16-bit value valid, so the
// constants are made by casts.
constexpr TCursor crDefault = TCursor(0);
constexpr TCursor crNone = TCursor(-1);
constexpr TCursor crArrow = TCursor(-2);
constexpr TCursor crCross = TCursor(-3);
constexpr TCursor crIBeam = TCursor(-4);
// The numbers skip -5 here. They are repeated in kCursors in fmx_types.cpp, so neither place can
// be renumbered alone.
constexpr TCursor crSizeNESW = TCursor(-6);
constexpr TCursor crSizeNS = TCursor(-7);
constexpr TCursor crSizeNWSE = TCursor(-8);
constexpr TCursor crSizeWE = TCursor(-9);
constexpr TCursor crUpArrow = TCursor(-10);
constexpr TCursor crHourGlass = TCursor(-11);
constexpr TCursor crDrag = TCursor(-12);
constexpr TCursor crNoDrop = TCursor(-13);
constexpr TCursor crHSplit = TCursor(-14);
constexpr TCursor crVSplit = TCursor(-15);
constexpr TCursor crMultiDrag = TCursor(-16);
constexpr TCursor crSQLWait = TCursor(-17);
constexpr TCursor crNo = TCursor(-18);
constexpr TCursor crAppStart = TCursor(-19);
constexpr TCursor crHelp = TCursor(-20);
constexpr TCursor crHandPoint = TCursor(-21);
// The name table also accepts crSize for this number, though there is no constant of that name
// here.
constexpr TCursor crSizeAll = TCursor(-22);

// This has to be declared before the specialisation below, whose Type function calls it.
const TTypeInfo* KvTypeInfo(const TCursor*);
template <> struct TTypeTraits<TCursor> {
    static const TTypeInfo* Type() { return KvTypeInfo(static_cast<const TCursor*>(nullptr)); }
    // The cast to int makes the Variant hold a plain number.
    static Variant ToVariant(const TCursor& v) { return Variant(int(v)); }
    static TCursor FromVariant(const Variant& value) {
        // The integer is cut to 16 bits, so 65535 comes out as -1, which is crNone. The result
        // need not be one of the named cursors.
        return TCursor(static_cast<std::int16_t>(value.Deref().AsInteger()));
    }
};

// The pointer argument of these overloads only selects the type. The definitions come from the
// KV_REFLECT_ENUM and KV_REFLECT_SET lines in fmx_types.cpp, so a new type needs a line in both
// files; a declaration alone fails at link time once it is used.
const TTypeInfo* KvTypeInfo(const TAlignLayout*);
const TTypeInfo* KvTypeInfo(const TAnchorKind*);
const TTypeInfo* KvTypeInfo(const TAnchors*);
const TTypeInfo* KvTypeInfo(const TMouseButton*);
const TTypeInfo* KvTypeInfo(const TShiftStateItem*);
const TTypeInfo* KvTypeInfo(const TShiftState*);
const TTypeInfo* KvTypeInfo(const TCorner*);
const TTypeInfo* KvTypeInfo(const TCorners*);
const TTypeInfo* KvTypeInfo(const TCornerType*);
const TTypeInfo* KvTypeInfo(const TSide*);
const TTypeInfo* KvTypeInfo(const TSides*);
const TTypeInfo* KvTypeInfo(const TTextAlign*);
const TTypeInfo* KvTypeInfo(const TTextTrimming*);
const TTypeInfo* KvTypeInfo(const TStyledSetting*);
const TTypeInfo* KvTypeInfo(const TStyledSettings*);
const TTypeInfo* KvTypeInfo(const TFontStyle*);
const TTypeInfo* KvTypeInfo(const TFontStyles*);
const TTypeInfo* KvTypeInfo(const TBrushKind*);
const TTypeInfo* KvTypeInfo(const TGradientStyle*);
const TTypeInfo* KvTypeInfo(const TWrapMode*);
const TTypeInfo* KvTypeInfo(const TStrokeCap*);
const TTypeInfo* KvTypeInfo(const TStrokeJoin*);
const TTypeInfo* KvTypeInfo(const TStrokeDash*);
const TTypeInfo* KvTypeInfo(const TImageWrapMode*);
const TTypeInfo* KvTypeInfo(const TOrientation*);
const TTypeInfo* KvTypeInfo(const TFlowDirection*);
const TTypeInfo* KvTypeInfo(const TFlowJustify*);
const TTypeInfo* KvTypeInfo(const TLineType*);
const TTypeInfo* KvTypeInfo(const TInteractiveGesture*);
const TTypeInfo* KvTypeInfo(const TInteractiveGestures*);
const TTypeInfo* KvTypeInfo(const TFormPosition*);
const TTypeInfo* KvTypeInfo(const TWindowState*);
const TTypeInfo* KvTypeInfo(const TFmxFormBorderStyle*);
const TTypeInfo* KvTypeInfo(const TFormStyle*);
const TTypeInfo* KvTypeInfo(const TBorderIcon*);
const TTypeInfo* KvTypeInfo(const TBorderIcons*);
const TTypeInfo* KvTypeInfo(const TCloseAction*);
const TTypeInfo* KvTypeInfo(const TDeviceKind*);
const TTypeInfo* KvTypeInfo(const TDeviceKinds*);

} // namespace kv
