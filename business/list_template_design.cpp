// The design of the list screen: its controls, their places and captions,
// as a form text the form reads when it is made.
#include "business/list_template_design.h"

#include "business/list_template_form.h"
#include "platform/packs/ux_controls.h"
#include "platform/rtl/class_list.h"
#include "platform/ui/form_resource.h"
#include "platform/ui/image_list.h"
#include "platform/ui/list_view.h"
#include "wrappers/ui/pro_controls.h"

#include <QPainter>

namespace kv {

namespace {

// Supplies the fixed look of the list screen: the control tree as form text, the object template
// of a standard list item, the status circles and the grey picture placeholder.
// RegisterListTemplateDesign is called from the form's constructor and ties the text to the form
// class, so the controls exist by the time BindDesignedControls looks them up by name. That
// binding step then passes the finished list and a new image list to DesignStandardListItems and
// AddStatusSymbols. Object names in the text and in the item template are lookup keys for the
// form's code, so a rename has to be made on both sides.
const char* const kListTemplateDesign = R"(object _FrmBaseTemplateForm: T_FrmBaseTemplateForm
  Caption = 'Template Form'
  ClientHeight = 744
  ClientWidth = 618
  object LytTopBar: TToolBar
    Align = Top
    Size.Height = 50.000000000000000000
    object BtnGoBack: TSpeedButton
      Align = Left
      Cancel = True
      Hint = 'Back'
      Size.Width = 50.000000000000000000
      StyleLookup = 'arrowlefttoolbutton'
    end
    object BtnFormMenu: TSpeedButton
      Align = Right
      Hint = 'Menu'
      Size.Width = 50.000000000000000000
      StyleLookup = 'drawertoolbutton'
    end
    object ImgRefresh: TImage
      Align = Right
      Hint = 'Refresh Data'
      Size.Width = 40.000000000000000000
      WrapMode = Center
    end
    object BtnSortData: TSpeedButton
      Align = Right
      Hint = 'Sort Order'
      Size.Width = 40.000000000000000000
      StyleLookup = 'sortascendingtoolbutton'
    end
    object CmbSortField: TUxComboBox
      Align = Client
    end
  end
  object PnlFormActions: TPanel
    Align = Top
    Size.Height = 40.000000000000000000
    object CmbUserActionList: TUxComboBox
      Align = Client
    end
    object BtnUserActions: TButton
      Align = Right
      Size.Width = 150.000000000000000000
      Text = 'Run User Actions'
    end
    object LblActionDescription: TLabel
      Align = Bottom
      Size.Height = 0.000000000000000000
    end
  end
  object LblBrowse: TLabel
    Align = Top
    Size.Height = 25.000000000000000000
    object LblRecordCount: TLabel
      Align = Right
      Size.Width = 80.000000000000000000
    end
    object LblProjectName: TLabel
      Align = Left
      Visible = False
    end
  end
  object FormProgress: TProgressBar
    Align = Top
    Size.Height = 6.000000000000000000
  end
  object RecBottomBar: TToolBar
    Align = Bottom
    Size.Height = 50.000000000000000000
    object LblTotal: TLabel
      Align = Client
      Text = 'Total : 0'
      Visible = False
    end
    object LytPost: TLayout
      Align = Right
      Size.Width = 60.000000000000000000
      object BtnPost: TButton
        Align = Client
        Hint = 'Post All Records'
        StyleLookup = 'sendtoolbutton'
      end
    end
  end
  object RecBody: TRectangle
    Align = Client
    object FormListView: TListView
      Align = Client
    end
    object LytProListView: TLayout
      Align = Client
      Visible = False
      object EdtSearch: TKvProSearchEdit
        Align = Top
        TextPrompt = 'Type something...'
      end
    end
    object FormListBasket: TListBox
      Align = Client
      Visible = False
      object FormSearchBox: TSearchBox
        Align = Top
      end
    end
    object BtnAddNewRecord: TButton
      Anchors = [akRight, akBottom]
      Hint = 'Add New'
      Text = '+'
      Position.X = 538.000000000000000000
      Position.Y = 493.000000000000000000
      Size.Width = 60.000000000000000000
      Size.Height = 60.000000000000000000
    end
  end
end
)";

} // namespace

// Hides the two objects the list brings along, then adds nine of its own from a table and finally
// gives the edit button its caption and colour. Other code reaches these objects by name, as
// ApplyTheme does with BTN_EDIT, so the names are part of the contract.
void DesignStandardListItems(TListView* AList) {
    // Place and VertPlace choose the item edge a box hangs on, and X and Y shift it from there.
    // Text and VertText only arrange the words inside the box.
    struct TObjectDesign {
        const char* Name;
        TListItemObjectKind Kind;
        float Width, Height, X, Y;
        TTextAlign Place, VertPlace, Text, VertText;
        float FontSize;
        bool WordWrap;
    };
    using A = TTextAlign;
    using K = TListItemObjectKind;
    // A negative X on a trailing box moves it inwards: the side texts end 3 units before the right
    // edge. Vertically MAIN_TEXT covers 22 to 52 and SUB_TEXT 51 to 83, so raising one height
    // means moving the boxes below it.
    static const TObjectDesign objects[] = {
        {"IMG_SYMBOL", K::Image, 16, 16, 2, 30, A::Leading, A::Leading, A::Leading, A::Center, 12, false},
        {"MAIN_TEXT", K::Text, 379, 30, 28, 22, A::Leading, A::Leading, A::Leading, A::Center, 19, true},
        {"SUB_TEXT", K::Text, 379, 32, 28, 51, A::Leading, A::Leading, A::Leading, A::Center, 12, false},
        {"SIDE_TEXT_TOP", K::Text, 460, 25, -3, 1, A::Trailing, A::Leading, A::Trailing, A::Center, 12, false},
        {"SIDE_TEXT_CENTER", K::Text, 172, 25, -3, 22, A::Trailing, A::Leading, A::Trailing, A::Center, 12, false},
        {"SIDE_TEXT_BOTTOM", K::Text, 172, 25, -3, 50, A::Trailing, A::Leading, A::Trailing, A::Trailing, 12, false},
        {"IMG_CONTENT", K::Image, 1, 50, 25, 25, A::Leading, A::Leading, A::Leading, A::Center, 12, false},
        {"FOOTER_TEXT", K::Text, 547, 25, 0, 0, A::Leading, A::Trailing, A::Leading, A::Leading, 12, true},
        {"BTN_EDIT", K::TextButton, 65, 25, 0, 0, A::Trailing, A::Trailing, A::Center, A::Center, 12, false},
    };
    TItemAppearanceObjects* look = AList->ItemAppearanceObjects();
    // A dynamic appearance draws only its own objects: the item's text and
    // detail (the record's key) are data only.
    for (const char* name : {"Text", "Detail"})
        if (TTextObjectAppearance* own = look->Find(QLatin1String(name))) own->SetVisible(false);
    // Objects are added in table order, which is also the drawing order, so a later row is painted
    // over an earlier one where their boxes overlap.
    for (const TObjectDesign& d : objects) {
        TTextObjectAppearance* o = look->Add(QString::fromLatin1(d.Name));
        o->Kind = d.Kind;
        // Only pictures are scaled to their box. IMG_SYMBOL's box is 16 by 16, the size of the
        // circles from AddStatusSymbols.
        o->Stretch = d.Kind == K::Image;
        o->Width = d.Width;
        o->Height = d.Height;
        o->PlaceOffsetX = d.X;
        o->PlaceOffsetY = d.Y;
        o->PlaceAlign = d.Place;
        o->PlaceVertAlign = d.VertPlace;
        o->TextAlign = d.Text;
        o->TextVertAlign = d.VertText;
        o->FontSize = d.FontSize;
        o->WordWrap = d.WordWrap;
    }
    // The result is used without a null check, so the table must keep its BTN_EDIT row.
    TTextObjectAppearance* edit = look->Find(QStringLiteral("BTN_EDIT"));
    edit->DefaultText = QStringLiteral("Edit");
    // The highest byte is the opacity, here full. ApplyTheme later changes the button's tint but
    // leaves this text colour alone.
    edit->TextColor = 0xFF00BFFF; // deep sky blue
}

// Status pictures are picked by index, so this order is fixed: in an empty list blue gets 0, green
// 1, red 2 and yellow 3. Images already in the list would shift all four.
void AddStatusSymbols(TImageList* AImages) {
    for (const QColor& colour : {QColor(0x1E, 0x88, 0xE5), QColor(0x43, 0xA0, 0x47), QColor(0xE5, 0x39, 0x35),
                                 QColor(0xFD, 0xD8, 0x35)}) {
        QImage circle(16, 16, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has uninitialised pixels; without this fill the corners around the circle
        // would show random colours.
        circle.fill(Qt::transparent);
        QPainter painter(&circle);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        // The circle spans 1 to 15 of the 16 pixels, which leaves room for its smoothed edge on
        // every side.
        painter.drawEllipse(QRectF(1, 1, 14, 14));
        // Painting has to end before the image is handed on, because QImage shares its pixels
        // between copies.
        painter.end();
        AImages->Add(circle);
    }
}

// The image is drawn on the first call and kept until the program ends, so the reference stays
// valid and callers share one picture.
const QImage& ListPicturePlaceholder() {
    static const QImage placeholder = [] {
        QImage image(50, 50, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0xE0, 0xE0, 0xE0));
        QPainter painter(&image);
        painter.setPen(QPen(QColor(0x9E, 0x9E, 0x9E), 2));
        // The cross runs from 12 to 38 both ways, 12 pixels in from each side of the 50 pixel
        // square.
        painter.drawLine(12, 12, 38, 38);
        painter.drawLine(38, 12, 12, 38);
        painter.end();
        return image;
    }();
    return placeholder;
}

// Every form constructor calls this, but the static initialiser runs its body once; later calls
// return without registering anything again.
void RegisterListTemplateDesign() {
    static const bool registered = [] {
        // The form text names these two control classes, so they are registered before any form is
        // built from it.
        RegisterClasses({TUxComboBox::StaticClass(), TKvProSearchEdit::StaticClass()});
        RegisterFormResource(T_FrmBaseTemplateForm::StaticClass(), QString::fromUtf8(kListTemplateDesign));
        return true;
    }();
    (void)registered;
}

} // namespace kv
