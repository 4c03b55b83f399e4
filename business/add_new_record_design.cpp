// The quick add panel's design, as form text: the dimmed cover, the sliding
// container with its inputs, picture strip and post button, and the
// placeholder picture and the bottom reference, read into every new panel.
#include "business/add_new_record_design.h"

#include "business/add_new_record_panel.h"
#include "platform/rtl/class_list.h"
#include "platform/rtl/method_table.h"
#include "platform/ui/animation.h"
#include "platform/ui/buttons.h"
#include "platform/ui/edit.h"
#include "platform/ui/form_resource.h"
#include "platform/ui/image.h"
#include "platform/ui/layouts.h"
#include "platform/ui/shapes.h"
#include "wrappers/ui/pro_family.h"

namespace kv {

// Ties a form text to TFrmAddNewRecord so that the panel's controls, properties and event handlers
// come from the text. The text refers to code by name in two ways: event properties name methods,
// which the four lines here publish, and object lines name classes, which
// RegisterAddNewRecordDesign registers together with the text. A name changed on one side has to
// change on the other, and since these are strings, the compiler does not notice a mismatch.
KV_METHOD_ADDRESS(TFrmAddNewRecord, RecBodyClick);
// Named by OnFinish of FloatContainerAnimation, which moves its parent RecMenuContainer along
// Position.Y in about 0.1 seconds.
KV_METHOD_ADDRESS(TFrmAddNewRecord, FloatContainerAnimationFinish);
KV_METHOD_ADDRESS(TFrmAddNewRecord, BtnTakeImgClick);
// A handler that the design newly refers to needs a line of its own here, beside its declaration
// in the panel class.
KV_METHOD_ADDRESS(TFrmAddNewRecord, BtnPostNewRecordClick);

namespace {

// The bottom reference is a layout (it draws nothing) aligned to the bottom,
// so that its position follows the list's height; an invisible control
// would not be aligned.
const char* const kAddNewRecordDesign = R"(object FrmAddNewRecord: TFrmAddNewRecord
  Size.Width = 618.000000000000000000
  Size.Height = 744.000000000000000000
  object RecBody: TRectangle
    Align = Contents
    Fill.Color = claBlack
    Opacity = 0.699999988079071000
    Stroke.Kind = None
    OnClick = RecBodyClick
  end
  object LytBottomReference: TLayout
    Align = Bottom
    HitTest = False
    Size.Height = 0.000000000000000000
  end
  object RecMenuContainer: TRectangle
    Align = Horizontal
    Fill.Color = claWhite
    Stroke.Kind = None
    Size.Height = 130.000000000000000000
    object LytPictures: TLayout
      Align = Left
      Margins.Left = 8.000000000000000000
      Margins.Top = 8.000000000000000000
      Margins.Bottom = 8.000000000000000000
      Size.Width = 110.000000000000000000
      object NewImgList: TKvProImageListViewer
        Align = Client
      end
      object NewImgListButtons: TLayout
        Align = Bottom
        Size.Height = 28.000000000000000000
        object BtnTakeImg: TButton
          Align = Client
          Hint = 'Take a photo'
          Text = 'Photo'
          OnClick = BtnTakeImgClick
        end
      end
    end
    object BtnPostNewRecord: TButton
      Align = Right
      Margins.Top = 8.000000000000000000
      Margins.Right = 8.000000000000000000
      Margins.Bottom = 8.000000000000000000
      Size.Width = 90.000000000000000000
      Hint = 'Post'
      Text = 'Post'
      OnClick = BtnPostNewRecordClick
    end
    object LytInputs: TLayout
      Align = Client
      Margins.Left = 8.000000000000000000
      Margins.Top = 12.000000000000000000
      Margins.Right = 8.000000000000000000
      object Record_Code: TEdit
        Align = Top
        Size.Height = 40.000000000000000000
      end
      object Record_Name: TEdit
        Align = Top
        Margins.Top = 12.000000000000000000
        Position.Y = 52.000000000000000000
        Size.Height = 40.000000000000000000
      end
    end
    object FloatContainerAnimation: TFloatAnimation
      Duration = 0.100000001490116100
      PropertyName = 'Position.Y'
      OnFinish = FloatContainerAnimationFinish
    end
  end
  object DefaultImage: TImage
    Visible = False
  end
  object ImgList: TKvProImageList
  end
end
)";

} // namespace

// Has to run before the first panel reads its design. It may be called from several places, as
// calls after the first do nothing.
void RegisterAddNewRecordDesign() {
    // The initializer of a function's static runs once, even when threads arrive together, so the
    // lambda serves as a one-time block; the value itself carries no information.
    static const bool registered = [] {
        // Covers the eight classes that the design's nested objects use. A control of a further
        // class in the text needs its class added here; the root's class is not listed, as it is
        // passed to the next call.
        RegisterClasses({TRectangle::StaticClass(), TLayout::StaticClass(), TButton::StaticClass(),
                         TEdit::StaticClass(), TImage::StaticClass(), TFloatAnimation::StaticClass(),
                         TKvProImageList::StaticClass(), TKvProImageListViewer::StaticClass()});
        // Heights in the text depend on each other: the inputs take 12 + 40 + 12 + 40 = 104 of the
        // container's 130, so a third input of that size needs a taller container. Record_Name's
        // Position.Y of 52 is the first input's 40 plus its own margin of 12, which keeps it below
        // Record_Code among the top-aligned controls.
        RegisterFormResource(TFrmAddNewRecord::StaticClass(), QString::fromUtf8(kAddNewRecordDesign));
        return true;
    }();
    (void)registered;
}

} // namespace kv
