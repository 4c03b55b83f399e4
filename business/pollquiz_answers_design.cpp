// The answering screen's design, as form text: its pages and their controls,
// read into every new screen before FormCreate runs.

#include "business/pollquiz_answers_form.h"

#include "platform/rtl/class_list.h"
#include "platform/rtl/method_table.h"
#include "platform/ui/buttons.h"
#include "platform/ui/form_resource.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/layouts.h"
#include "platform/ui/panels.h"
#include "platform/ui/scroll_box.h"
#include "platform/ui/shapes.h"
#include "wrappers/ui/layout_wrappers.h"
#include "wrappers/ui/plain_wrappers.h"

namespace kv {

// The design text below names its event handlers as plain words, such as OnClick = BtnNextClick,
// and these entries supply the method behind each name. All eleven handlers used in the text are
// listed, so a new handler line in the design needs an entry here too.
KV_METHOD_ADDRESS(TFrmPollquizAnswers, FormCreate);
KV_METHOD_ADDRESS(TFrmPollquizAnswers, FormShow);
KV_METHOD_ADDRESS(TFrmPollquizAnswers, FormHide);
KV_METHOD_ADDRESS(TFrmPollquizAnswers, BtnGoBackClick);
KV_METHOD_ADDRESS(TFrmPollquizAnswers, BtnStartSurveyClick);
KV_METHOD_ADDRESS(TFrmPollquizAnswers, BtnNextClick);
KV_METHOD_ADDRESS(TFrmPollquizAnswers, BtnPriorClick);
KV_METHOD_ADDRESS(TFrmPollquizAnswers, BtnPreviousClick);
KV_METHOD_ADDRESS(TFrmPollquizAnswers, BtnGridNextClick);
KV_METHOD_ADDRESS(TFrmPollquizAnswers, BtnGridPriorClick);
KV_METHOD_ADDRESS(TFrmPollquizAnswers, BtnSendSurveyClick);

namespace {

const char* const kPollquizAnswersDesign = R"(object FrmPollquizAnswers: TFrmPollquizAnswers
  Caption = 'Pollquiz Threads|Anket ve Test Kay'#305'tlar'#305
  ClientHeight = 647
  ClientWidth = 519
  Position = OwnerFormCenter
  Fill.Color = xFF96FFB2
  Fill.Kind = Solid
  OnCreate = FormCreate
  OnShow = FormShow
  OnHide = FormHide
  object RecTopBar: TRectangle
    Align = MostTop
    Size.Height = 50.000000000000000000
    Stroke.Kind = None
    object BtnGoBack: TButton
      Align = Left
      Cancel = True
      Size.Width = 50.000000000000000000
      Hint = 'Back'
      Text = '<'
      OnClick = BtnGoBackClick
    end
    object BtnStartPollQuiz: TButton
      Align = Left
      Visible = False
    end
    object LblRecordCount: TLabel
      Align = Right
      Size.Width = 80.000000000000000000
    end
  end
  object LytStartSurvey: TLayout
    Align = Client
    object LblSurveyLimit: TLabel
      Align = Top
      Size.Height = 60.000000000000000000
      StyledSettings = [Family]
      TextSettings.Font.Size = 30.000000000000000000
      TextSettings.Font.Style = [fsBold]
      TextSettings.FontColor = claWhite
      TextSettings.HorzAlign = Center
    end
    object LblSurveyName: TLabel
      Align = Center
      Size.Width = 400.000000000000000000
      Size.Height = 60.000000000000000000
      StyledSettings = [Family]
      TextSettings.Font.Size = 19.000000000000000000
      TextSettings.Font.Style = [fsBold]
      TextSettings.FontColor = claWhite
      TextSettings.HorzAlign = Center
    end
    object BtnStartSurvey: TButton
      Align = Bottom
      Margins.Left = 50.000000000000000000
      Margins.Top = 50.000000000000000000
      Margins.Right = 50.000000000000000000
      Margins.Bottom = 50.000000000000000000
      Size.Height = 45.000000000000000000
      OnClick = BtnStartSurveyClick
    end
  end
  object LytSurveyBody: TLayout
    Align = Client
    Visible = False
    object LytDirection: TLayout
      Align = Bottom
      Size.Height = 50.000000000000000000
      object BtnPrior: TButton
        Align = Left
        Size.Width = 120.000000000000000000
        OnClick = BtnPriorClick
      end
      object BtnNext: TButton
        Align = Right
        Size.Width = 120.000000000000000000
        OnClick = BtnNextClick
      end
    end
    object VertScrollBody: TVertScrollBox
      Align = Client
      object PnlBrowse: TPanel
        Align = Top
        Size.Height = 40.000000000000000000
        object LblBrowse: TLabel
          Align = Top
          Size.Height = 30.000000000000000000
        end
      end
      object PnlQuestionDescription: TPanel
        Align = Top
        Position.Y = 40.000000000000000000
        Size.Height = 30.000000000000000000
        object Question_Description: TLabel
          Align = Client
          TextSettings.WordWrap = True
        end
        object SyntaxMemo: TKvSyntaxMemo
          Align = Client
          ReadOnly = True
          Visible = False
        end
      end
      object LblQuestion_Type: TLabel
        Align = Top
        Position.Y = 80.000000000000000000
        Size.Height = 25.000000000000000000
      end
      object RecQuestion_Image: TImage
        Align = Top
        Position.Y = 110.000000000000000000
        Size.Height = 150.000000000000000000
        Visible = False
      end
      object PnlQuestion: TPanel
        Align = Top
        Position.Y = 270.000000000000000000
        Size.Height = 400.000000000000000000
        object VertSCThreadFields: TVertScrollBox
          Align = Client
        end
      end
    end
  end
  object LytGridBody: TLayout
    Align = Client
    Visible = False
    object LytDirection2: TLayout
      Align = Bottom
      Size.Height = 50.000000000000000000
      object BtnGridPrior: TButton
        Align = Left
        Size.Width = 120.000000000000000000
        OnClick = BtnGridPriorClick
      end
      object BtnGridNext: TButton
        Align = Right
        Size.Width = 120.000000000000000000
        OnClick = BtnGridNextClick
      end
    end
    object PnlGridBody: TPanel
      Align = Client
      object VHScrollBoxGrid: TScrollBox
        Align = Client
        object GridPanelSurvey: TKVGridPanelLayout
          ColumnCollection = <>
          RowCollection = <>
        end
      end
    end
  end
  object LytFinishSurvey: TLayout
    Align = Client
    Visible = False
    object BtnSendSurvey: TButton
      Align = MostBottom
      Margins.Left = 50.000000000000000000
      Margins.Top = 50.000000000000000000
      Margins.Right = 50.000000000000000000
      Margins.Bottom = 50.000000000000000000
      Size.Height = 45.000000000000000000
      OnClick = BtnSendSurveyClick
    end
    object BtnPrevious: TButton
      Align = Bottom
      Margins.Left = 120.000000000000000000
      Margins.Top = 120.000000000000000000
      Margins.Right = 120.000000000000000000
      Margins.Bottom = 120.000000000000000000
      Size.Height = 45.000000000000000000
      OnClick = BtnPreviousClick
    end
    object LblEndOfSurvey: TLabel
      Align = Center
      Size.Width = 300.000000000000000000
      Size.Height = 50.000000000000000000
      TextSettings.HorzAlign = Center
    end
  end
end
)";

} // namespace

// The form's constructor calls this for every screen opened, but the design is stored against the
// class, so one registration serves all screens.
void RegisterPollquizAnswersDesign() {
    // A function-local static is initialised on the first call only, so the lambda runs once and
    // later calls pass straight through.
    static const bool registered = [] {
        // The text gives control types as words, as in "object BtnNext: TButton", and the class
        // has to be found by that name when the design is read. These ten cover every control type
        // used in the design; a control of a new type needs its class registered as well.
        RegisterClasses({TRectangle::StaticClass(), TButton::StaticClass(), TLabel::StaticClass(),
                         TLayout::StaticClass(), TVertScrollBox::StaticClass(), TScrollBox::StaticClass(),
                         TPanel::StaticClass(), TImage::StaticClass(), TKvSyntaxMemo::StaticClass(),
                         TKVGridPanelLayout::StaticClass()});
        RegisterFormResource(TFrmPollquizAnswers::StaticClass(), QString::fromUtf8(kPollquizAnswersDesign));
        return true;
    }();
    (void)registered;
}

// Fills the form's control pointers by looking up each object by its design name. FormCreate calls
// it first, because methods such as ShowAnswerPage use the pointers without a null check. The 33
// names match the 33 objects in the design one for one, so a control renamed there must be renamed
// in the string here.
void TFrmPollquizAnswers::BindDesignedControls() {
    BindDesigned(this, RecTopBar, "RecTopBar");
    BindDesigned(this, BtnGoBack, "BtnGoBack");
    BindDesigned(this, BtnStartPollQuiz, "BtnStartPollQuiz");
    // Hidden by ShowPollquizAnswers until BtnStartSurveyClick shows it; it then holds the step
    // text, such as 1/8.
    BindDesigned(this, LblRecordCount, "LblRecordCount");
    BindDesigned(this, LytStartSurvey, "LytStartSurvey");
    BindDesigned(this, LblSurveyName, "LblSurveyName");
    BindDesigned(this, LblSurveyLimit, "LblSurveyLimit");
    BindDesigned(this, BtnStartSurvey, "BtnStartSurvey");
    // Page 1 of ShowAnswerPage, for a single question. Visible = False in the design hides the
    // layout but still creates it, so its controls can be bound before the page is shown.
    BindDesigned(this, LytSurveyBody, "LytSurveyBody");
    BindDesigned(this, VertScrollBody, "VertScrollBody");
    BindDesigned(this, PnlBrowse, "PnlBrowse");
    BindDesigned(this, LblBrowse, "LblBrowse");
    BindDesigned(this, PnlQuestionDescription, "PnlQuestionDescription");
    // This label and SyntaxMemo both fill PnlQuestionDescription, so only one of them should be
    // visible at a time; the design starts with the memo hidden.
    BindDesigned(this, Question_Description, "Question_Description");
    BindDesigned(this, SyntaxMemo, "SyntaxMemo");
    BindDesigned(this, LblQuestion_Type, "LblQuestion_Type");
    BindDesigned(this, RecQuestion_Image, "RecQuestion_Image");
    BindDesigned(this, PnlQuestion, "PnlQuestion");
    BindDesigned(this, VertSCThreadFields, "VertSCThreadFields");
    BindDesigned(this, LytDirection, "LytDirection");
    BindDesigned(this, BtnPrior, "BtnPrior");
    BindDesigned(this, BtnNext, "BtnNext");
    // Page 3, for questions where CurrentQuestionIsGrid is true. Its back and next buttons have
    // click handlers of their own.
    BindDesigned(this, LytGridBody, "LytGridBody");
    BindDesigned(this, PnlGridBody, "PnlGridBody");
    BindDesigned(this, VHScrollBoxGrid, "VHScrollBoxGrid");
    // The design gives this grid empty column and row collections, so it has no cells until code
    // adds them.
    BindDesigned(this, GridPanelSurvey, "GridPanelSurvey");
    BindDesigned(this, LytDirection2, "LytDirection2");
    BindDesigned(this, BtnGridPrior, "BtnGridPrior");
    BindDesigned(this, BtnGridNext, "BtnGridNext");
    // Page 2, reached from the last question. BtnPrevious leads back to the question page or the
    // grid page, whichever fits the current question.
    BindDesigned(this, LytFinishSurvey, "LytFinishSurvey");
    BindDesigned(this, LblEndOfSurvey, "LblEndOfSurvey");
    BindDesigned(this, BtnPrevious, "BtnPrevious");
    BindDesigned(this, BtnSendSurvey, "BtnSendSurvey");
}

} // namespace kv
