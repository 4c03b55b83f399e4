// The design of the list screen: its controls, their places and captions,
// as a form text the form reads when it is made.
#include "business/list_template_design.h"

#include "business/list_template_form.h"
#include "platform/packs/ux_controls.h"
#include "platform/rtl/class_list.h"
#include "platform/ui/form_resource.h"

namespace kv {

namespace {

const char* const kListTemplateDesign = R"(object _FrmBaseTemplateForm: T_FrmBaseTemplateForm
  Caption = 'Template Form'
  ClientHeight = 744
  ClientWidth = 618
  object LytTopBar: TToolBar
    Align = Top
    Size.Height = 50.000000000000000000
    object BtnGoBack: TSpeedButton
      Align = Left
      Hint = 'Back'
      Size.Width = 50.000000000000000000
    end
    object BtnFormMenu: TSpeedButton
      Align = Right
      Hint = 'Menu'
      Size.Width = 50.000000000000000000
    end
    object ImgRefresh: TImage
      Align = Right
      Hint = 'Refresh Data'
      Size.Width = 40.000000000000000000
    end
    object BtnSortData: TSpeedButton
      Align = Right
      Hint = 'Sort Order'
      Size.Width = 40.000000000000000000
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
      object EdtSearch: TEdit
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
      Hint = 'Add New'
      Text = '+'
      Size.Width = 60.000000000000000000
      Size.Height = 60.000000000000000000
    end
  end
end
)";

} // namespace

void RegisterListTemplateDesign() {
    static const bool registered = [] {
        RegisterClasses({TUxComboBox::StaticClass()});
        RegisterFormResource(T_FrmBaseTemplateForm::StaticClass(), QString::fromUtf8(kListTemplateDesign));
        return true;
    }();
    (void)registered;
}

} // namespace kv
