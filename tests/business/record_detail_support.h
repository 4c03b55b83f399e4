#pragma once
// The record detail form as the client installs it, over the list screens a
// project's script opens: the routes and the side menu's My Profile lead
// to it, the member's place is known, pictures go to the stand-in's media
// host, and the post's sleep is recorded instead of slept.

#include "tests/business/list_screen_support.h"
#include "tests/support/spin_until.h"

#include "business/list_screen_routes.h"
#include "business/record_detail_form.h"
#include "cloud/forms/menu_right_frame.h"
#include "platform/rtl/threads.h"
#include "platform/ui/buttons.h"
#include "platform/ui/list_view.h"
#include "wrappers/ui/skin_edit_wrapper.h"

#include <QThreadPool>

namespace kv::test {

inline const char* const kShopUser = "5E0C1A52-7D4B-4C1E-9A3F-2B6D8E4F3B01";
inline const char* const kShopPlace = "41.0082|28.9784";

inline QList<int>& DetailSleeps() {
    static QList<int> sleeps;
    return sleeps;
}
inline void RecordDetailSleep(int ms) {
    DetailSleeps() << ms;
}

class RecordDetailTest : public ListScreenTest {
protected:
    void SetUp() override {
        ListScreenTest::SetUp();
        FSavedMenu = MenuRightHooks();
        // As the client's start-up installs it.
        InstallRecordDetailForm();
        TKvaApp* app = AppObject();
        app->FAppFilesPath = FFiles.path() + QLatin1Char('/');
        app->FAppBasePath = app->FAppFilesPath;
        PlaceShopPictures(app->FAppFilesPath);
        app->FAppUserGUID = QString::fromLatin1(kShopUser);
        app->FLocationValue = QString::fromLatin1(kShopPlace);
        Adjust([this](TCloudSettings& s) { s.MediaBaseUrl = World->Url(QString()); });
        DetailSleeps().clear();
        FPreviousSleep = SetSleepProc(&RecordDetailSleep);
    }
    void TearDown() override {
        SpinUntil([] { return TaskPool().activeThreadCount() == 0; });
        ForgetTemplateDetail();
        FreeMenuRight();
        SpinUntilIdle();
        SetSleepProc(FPreviousSleep);
        MenuRightHooks() = FSavedMenu;
        ListScreenTest::TearDown();
    }

    // Opens a record of the list (an empty GUID: a new one) as the list's
    // edit and add buttons do.
    static T_FrmBaseTemplateXDetail* Edit(T_FrmBaseTemplateForm* list, const QString& guid) {
        ListScreenRoutes().ForgetTemplateDetail();
        list->EditGUIDFieldValue = guid;
        ListScreenRoutes().ShowTemplateDetail(list, false);
        return CurrentTemplateDetail();
    }
    template <class T = TKvSkinFMXEdit> static T* Input(T_FrmBaseTemplateXDetail* form, const char* name) {
        T* input = ObjectAs<T>(form->FindComponent(QString::fromLatin1(name)));
        EXPECT_TRUE(input) << name;
        return input;
    }
    static QString Text(T_FrmBaseTemplateXDetail* form, const char* name) {
        TKvSkinFMXEdit* edit = Input(form, name);
        return edit ? edit->Text() : QString();
    }
    static void Type(T_FrmBaseTemplateXDetail* form, const char* name, const QString& text) {
        if (TKvSkinFMXEdit* edit = Input(form, name)) edit->SetText(text);
    }
    // Presses Post and waits until the post has ended: Post usable again,
    // and the pool task done with the form.
    static void Post(T_FrmBaseTemplateXDetail* form) {
        form->BtnPostDetail->Click();
        EXPECT_TRUE(SpinUntil([form] {
            return form->BtnPostDetail->Enabled() && TaskPool().activeThreadCount() == 0;
        }));
    }
    static void Tap(T_FrmBaseTemplateForm* list, int index) { TapItem(list, index); }
    // The stand-in's stored record of a table, null when there is none.
    nlohmann::json Row(const char* entity, const char* key, const std::string& guid) const {
        const nlohmann::json rows =
            World->AdminJson("GET", QStringLiteral("/admin/table/t_") + QLatin1String(entity)).at("rows");
        for (const auto& row : rows)
            if (row.value(key, nlohmann::json()) == guid) return row;
        return nlohmann::json();
    }
    nlohmann::json Rows(const char* entity) const { return Table(("t_" + std::string(entity)).c_str()); }
    static std::string Str(const nlohmann::json& row, const char* name) {
        const auto at = row.find(name);
        return at == row.end() || at->is_null() ? std::string() : at->is_string() ? at->get<std::string>() : at->dump();
    }

private:
    QTemporaryDir FFiles;
    TMenuRightHooks FSavedMenu;
    TSleepProc FPreviousSleep = nullptr;
};

} // namespace kv::test
