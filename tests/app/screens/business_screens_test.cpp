// The business screens a project's script opens: each kind of list, the
// quick add panel, a record's detail and its picture chooser, and a
// thread's form, all on the stand-in's shop project.

#include "business/add_new_record_panel.h"
#include "business/record_detail_form.h"
#include "cloud/forms/menu_right_frame.h"
#include "platform/ui/animation.h"
#include "platform/ui/image.h"
#include "tests/app/screens/screen_looks.h"
#include "tests/business/thread_form_fixture.h"
#include "wrappers/ui/plain_wrappers.h"

#include <QImage>

namespace kv::test {
namespace {

class BusinessScreens : public ThreadFormTest {
protected:
    void SetUp() override {
        ThreadFormTest::SetUp();
        FSavedMenu = MenuRightHooks();
        // As the client's start-up installs them.
        InstallRecordDetailForm();
        InstallAddNewRecordPanel(FAssets.path());
        AppObject()->FLocationValue = QStringLiteral("0|0");
    }
    void TearDown() override {
        SpinUntil([] { return TaskPool().activeThreadCount() == 0; });
        ReleaseImageChooser();
        FreeAddNewRecordPanel();
        ForgetTemplateDetail();
        FreeMenuRight();
        SpinUntilIdle();
        MenuRightHooks() = FSavedMenu;
        ThreadFormTest::TearDown();
    }
    // The script opens the products list as ADisplay with AListObject, and
    // the step runs on it.
    void OnProducts(const char* ADisplay, const char* AListObject, const char* ARecordOption,
                    const std::function<void(T_FrmBaseTemplateForm*)>& AStep) {
        Run(QStringLiteral("begin\r\n"
                           "  Kavrena.OpenFormParams.OpenFormTemplate := ftProducts;\r\n"
                           "  Kavrena.OpenFormParams.OpenDisplayType := %1;\r\n"
                           "  Kavrena.OpenFormParams.OpenListObject := %2;\r\n"
                           "  Kavrena.OpenFormParams.RecordOption := %3;\r\n"
                           "  Kavrena.RunOpenForm(Kavrena.OpenFormParams);\r\n"
                           "end.")
                .arg(QLatin1String(ADisplay), QLatin1String(AListObject), QLatin1String(ARecordOption)),
            {AStep});
        EXPECT_EQ(Shown.size(), 1u) << ADisplay << " " << AListObject;
        Shown.clear();
    }
    // A picture larger than any screen, as a camera's.
    QString LargePicture() const {
        QImage image(3000, 2000, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = FAssets.filePath(QStringLiteral("large.jpg"));
        image.save(path, "JPG");
        return path;
    }

    QTemporaryDir FAssets;
    TMenuRightHooks FSavedMenu;
};

TEST_F(BusinessScreens, EachKindOfList) {
    const struct {
        const char *Screen, *Display, *ListObject;
    } kinds[] = {
        // The list object picks the list; the basket is drawn by the others.
        {"list", "fdtSingle", "loDefault"},
        {"list-pro", "fdtSingle", "loProListView"},
        {"list-guide", "fdtGuide", "loDefault"},
        {"list-basket", "fdtBasket", "loAlListView"},
    };
    for (const auto& kind : kinds)
        OnProducts(kind.Display, kind.ListObject, "froReadOnly", [&](T_FrmBaseTemplateForm* list) {
            ASSERT_TRUE(SpinUntilIdle());
            LookAtScreen(list, QLatin1String(kind.Screen));
        });
}

TEST_F(BusinessScreens, QuickAddOnTheList) {
    OnProducts("fdtSingle", "loDefault", "froAddNew", [&](T_FrmBaseTemplateForm* list) {
        ASSERT_TRUE(SpinUntilIdle());
        LookAtScreen(list, QStringLiteral("list-add"));
        list->BtnAddNewRecord->Click();
        TFrmAddNewRecord* panel = FrmAddNewRecord();
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(SpinUntil([&] { return !panel->FloatContainerAnimation->Running(); }));
        LookAtScreen(list, QStringLiteral("quick-add"));
    });
}

TEST_F(BusinessScreens, ARecordsDetailAndItsPictureChooser) {
    OnProducts("fdtSingle", "loDefault", "froReadOnly", [&](T_FrmBaseTemplateForm* list) {
        ASSERT_TRUE(SpinUntilIdle());
        // The list's edit button hands the detail the record's key.
        list->EditGUIDFieldValue = QStringLiteral("P1");
        ListScreenRoutes().ShowTemplateDetail(list, false);
        T_FrmBaseTemplateXDetail* detail = CurrentTemplateDetail();
        ASSERT_NE(detail, nullptr);
        ASSERT_TRUE(SpinUntilIdle());
        LookAtScreen(detail, QStringLiteral("detail"));

        detail->Record_Image->Click();
        TFrameImageChooser* chooser = ActiveImageChooser();
        ASSERT_NE(chooser, nullptr);
        Dialogs.AnswerFiles(true, {LargePicture()});
        chooser->ImgSelectFromGalleryClick(chooser->ImgSelectFromGallery);
        ASSERT_TRUE(SpinUntilIdle());
        LookAtScreen(detail, QStringLiteral("image-chooser"));
        detail->Hide();
    });
}

TEST_F(BusinessScreens, AThreadsForm) {
    OnThreadForm([&](TFrmThread* form) {
        ASSERT_TRUE(SpinUntilIdle());
        LookAtScreen(form, QStringLiteral("thread"));
    });
}

} // namespace
} // namespace kv::test
