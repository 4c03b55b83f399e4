// The quick add panel over list screens a script opens, reached through the
// list screens' route as the client installs it: showing and closing, the
// record JSON each list sends (checked in the stand-in's tables), pictures
// from the chooser uploaded in order, and failures that save nothing and
// keep what the user entered.
#include "tests/business/list_screen_support.h"

#include "business/add_new_record_panel.h"
#include "business/list_screen_routes.h"
#include "cloud/media_upload.h"
#include "environment/selected_info.h"
#include "platform/rtl/string_list.h"
#include "platform/ui/animation.h"
#include "platform/ui/buttons.h"
#include "platform/ui/edit.h"
#include "platform/ui/image.h"
#include "platform/ui/layouts.h"
#include "platform/ui/shapes.h"
#include "wrappers/ui/image_chooser.h"
#include "wrappers/ui/pro_family.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <cstdlib>

namespace kv::test {
namespace {

using Step = std::function<void(T_FrmBaseTemplateForm*)>;

// Both picture tests open this list, since products is where the panel offers pictures.
const char* const kProductsAddNew = "begin Kavrena.OpenForm(ftProducts, fdtSingle, froAddNew, ffoNoFilter); end.";

// Run opens lists by script and hands each shown list form to the step at the same place in its
// vector, while that form is alive. Panel and form are gone once Run returns, so steps copy what
// later checks need into locals. Those locals start at values the checks reject, so a step that
// never ran fails the test.
class AddNewRecordPanel : public ListScreenTest {
protected:
    // The base set-up comes first because the media address is taken from its World. The Assets
    // folder is named but not created here, which lets a test see that the panel makes Temp below
    // it. The place "0|0" has three characters, one short of the four needed to be sent, so
    // records carry no Rec_Location unless a test sets a longer place.
    void SetUp() override {
        ListScreenTest::SetUp();
        Adjust([this](TCloudSettings& s) { s.MediaBaseUrl = World->Url(QString()); });
        // As the client's start-up installs it.
        InstallAddNewRecordPanel(FAssets.filePath(QStringLiteral("Assets")));
        AppObject()->FLocationValue = QStringLiteral("0|0");
    }
    // The chooser and the panel are released before the base tears down the surroundings they were
    // opened in, the reverse of the order in SetUp.
    void TearDown() override {
        ReleaseImageChooser();
        FreeAddNewRecordPanel();
        ListScreenTest::TearDown();
    }

    // What a list of record option froAddNew hands the panel.
    static TRecordOptions OptionsOf(const T_FrmBaseTemplateForm* f) {
        // The tests call the route themselves instead of clicking the list's add button, so the
        // options are copied here field by field from the form. GlobalSelectedInfo is the
        // exception: it is the shared global object, not a property of the list.
        TRecordOptions o;
        o.FormReferenceFieldName = f->FormReferenceFieldName;
        o.BackFormGUIDFiledValue = f->BackFormGUIDFiledValue;
        o.FormCodeFieldName = f->FormCodeFieldName;
        o.FormNameFieldName = f->FormNameFieldName;
        o.FieldNamePrefixStr = f->FieldNamePrefixStr;
        o.CallTemplate = f->CallTemplate;
        o.GlobalSelectedInfo = GlobalSelectedInfo();
        o.CallDisplayType = f->CallDisplayType;
        o.ParamAddNewImageIsActive = f->ParamAddNewImageIsActive;
        return o;
    }
    // Goes through the installed route and then reads the global current panel. Each call replaces
    // the panel before it, so a pointer from an earlier call must not be used after the next one.
    static TFrmAddNewRecord* OpenPanel(T_FrmBaseTemplateForm* f) {
        ListScreenRoutes().ShowAddNewRecordPanel(f, OptionsOf(f));
        return FrmAddNewRecord();
    }
    // Sets the texts directly, without key presses, and overwrites the generated code. It leaves
    // the animation alone: a test that wants to see the panel hidden after a successful post has
    // to stop the slide itself.
    static void Post(TFrmAddNewRecord* panel, const QString& code, const QString& name) {
        panel->Record_Code->SetText(code);
        panel->Record_Name->SetText(name);
        panel->BtnPostNewRecord->Click();
    }
    // The records the save procedure received, as the JSON text the panel wrote.
    QStringList SavedJson(const char* procedure) const {
        // Cuts the last N'...' literal out of each statement: at + 2 skips the N and the opening
        // quote, chop(1) drops the closing one, and doubled quotes become single again, so
        // N'[{"a":"it''s"}]' gives [{"a":"it's"}]. This needs the JSON to be the last argument
        // with nothing after its quote, and no value in it may have a capital N directly before an
        // apostrophe.
        QStringList out;
        for (QString statement : Statements(procedure)) {
            const qsizetype at = statement.lastIndexOf(QStringLiteral("N'"));
            statement = statement.mid(at + 2);
            statement.chop(1);
            out << statement.replace(QStringLiteral("''"), QStringLiteral("'"));
        }
        return out;
    }
    // Gives the first matching row, or a null JSON value when there is none. Callers assert that
    // it is not null before they index it by column.
    nlohmann::json RowNamed(const char* table, const char* column, const QString& name) const {
        for (const auto& row : Table(table))
            if (row.value(column, "") == name.toStdString()) return row;
        return nlohmann::json();
    }
    // The uploads as the simulated cloud logged them, in order of arrival, each with its part,
    // target, sent file name and stored name.
    nlohmann::json Uploads() const { return CallsOf("upload"); }
    // Pictures from files chosen in the picture chooser the panel opens.
    void ChoosePictures(TFrmAddNewRecord* panel, const std::vector<Qt::GlobalColor>& colours) {
        // A failed ASSERT in here ends only this helper and not the calling test, which then goes
        // on with fewer pictures and fails at its own counts.
        panel->BtnTakeImg->Click();
        TFrameImageChooser* chooser = ActiveImageChooser();
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->Owner(), panel->CallerFrm) << "over the list";
        for (Qt::GlobalColor colour : colours) {
            QImage picture(40, 30, QImage::Format_RGB32);
            picture.fill(colour);
            // The counter lives in the fixture, so files stay distinct (chosen1.jpg, chosen2.jpg
            // and so on) even when a test chooses pictures more than once.
            const QString file = FAssets.filePath(QStringLiteral("chosen%1.jpg").arg(++FChosen));
            ASSERT_TRUE(picture.save(file, "JPG"));
            // The answer has to be in place before the gallery click, because that click is what
            // asks for a file.
            Dialogs.AnswerFiles(true, {file});
            chooser->ImgSelectFromGalleryClick(chooser->ImgSelectFromGallery);
        }
        // Okay hands the collected pictures over to the panel; until then they belong to the
        // chooser alone.
        chooser->ImgOkayClick(chooser->ImgOkay);
    }
    // Temp lies below the folder given to InstallAddNewRecordPanel in SetUp. Listing a folder that
    // does not exist also gives an empty list, so a test that cares whether Temp was made has to
    // check exists() as well.
    QString TemporaryFolder() const { return FAssets.filePath(QStringLiteral("Assets/Temp")); }
    QStringList TemporaryFiles() const { return QDir(TemporaryFolder()).entryList(QDir::Files); }

private:
    QTemporaryDir FAssets;
    int FChosen = 0;
};

TEST_F(AddNewRecordPanel, EachShowingReplacesThePanelWithANewCodeAndOffersPicturesOnlyWhereTheListDoes) {
    // The two flags start opposite to what is expected at the end, so neither check can pass by
    // default.
    QString first, second;
    bool picturesOnProducts = false, picturesOnCustomers = true;
    Run(QStringLiteral("begin\r\n"
                       "  Kavrena.OpenForm(ftProducts, fdtSingle, froAddNew, ffoNoFilter);\r\n"
                       "  Kavrena.OpenForm(ftCustomers, fdtSingle, froAddNew, ffoNoFilter);\r\n"
                       "end."),
        {[&](T_FrmBaseTemplateForm* f) {
             TFrmAddNewRecord* panel = OpenPanel(f);
             ASSERT_NE(panel, nullptr);
             first = panel->Record_Code->Text();
             EXPECT_EQ(panel->Owner(), f);
             EXPECT_EQ(panel->CallerFrm, f);
             EXPECT_TRUE(panel->Visible());
             EXPECT_TRUE(panel->Record_Code->IsFocused());
             EXPECT_EQ(panel->Record_Name->Text(), QString());
             EXPECT_EQ(panel->Record_Code->TextPrompt(), QStringLiteral("Code ID (Optional)"));
             EXPECT_EQ(panel->Record_Name->TextPrompt(), QStringLiteral("Name/Description"));
             // The viewer starts with one placeholder image while the list of chosen pictures is
             // empty. The two counts agree only after pictures are chosen: three pictures give an
             // ImgList count of 3, not 4.
             EXPECT_EQ(panel->ImgList->Count(), 1) << "the placeholder alone";
             EXPECT_EQ(panel->ImgList->Tag(), 0);
             EXPECT_EQ(panel->ImgStringList->Count(), 0);
             // Products must show both the button and the viewer, hence the "and" here. The
             // customers step joins the same two with "or", so that either one showing there
             // counts as a failure.
             picturesOnProducts = panel->BtnTakeImg->Visible() && panel->NewImgList->Visible();
             // It slides in over 0.1 s from below the list to above its middle.
             const float bottom = panel->LytBottomReference->Position()->Y();
             EXPECT_FLOAT_EQ(bottom, float(f->ClientHeight()));
             EXPECT_TRUE(panel->FloatContainerAnimation->Running());
             EXPECT_FLOAT_EQ(panel->FloatContainerAnimation->Duration(), 0.1f);
             // With a client height of 600 the slide runs from 600 + 130 + 30 = 760, below the
             // visible area, up to 600 / 2 - 130 = 170.
             EXPECT_FLOAT_EQ(panel->FloatContainerAnimation->StartValue(), bottom + 130 + 30);
             EXPECT_FLOAT_EQ(panel->FloatContainerAnimation->StopValue(), bottom / 2 - 130);
             // Stop puts the container at its end position at once, so the test need not wait for
             // the slide or run an event loop.
             panel->FloatContainerAnimation->Stop();
             EXPECT_FLOAT_EQ(panel->RecMenuContainer->Position()->Y(), bottom / 2 - 130);

             // Opening again on the same list frees the first panel, so the variable panel is
             // dangling from here on. Counting the form's components by class shows that one panel
             // is left, not a second on top.
             TFrmAddNewRecord* again = OpenPanel(f);
             second = again->Record_Code->Text();
             int panels = 0;
             for (int i = 0; i < f->ComponentCount(); ++i)
                 panels += f->Components(i)->InheritsFrom(TFrmAddNewRecord::StaticClass());
             EXPECT_EQ(panels, 1) << "the first one is gone";

             // A click on the dimmed list slides it away and hides it.
             again->FloatContainerAnimation->Stop();
             again->RecBody->Click();
             EXPECT_FLOAT_EQ(again->FloatContainerAnimation->StartValue(), bottom / 2 - 130);
             EXPECT_FLOAT_EQ(again->FloatContainerAnimation->StopValue(), bottom + 160);
             again->FloatContainerAnimation->Stop();
             EXPECT_FALSE(again->Visible());
             EXPECT_EQ(FrmAddNewRecord(), again) << "hidden, not freed";
             EXPECT_FALSE(again->HideVirtualKeyboard()) << "a desktop has no on-screen keyboard";
         },
         [&](T_FrmBaseTemplateForm* f) {
             TFrmAddNewRecord* panel = OpenPanel(f);
             picturesOnCustomers = panel->BtnTakeImg->Visible() || panel->NewImgList->Visible();
         }});
    EXPECT_EQ(Shown.size(), 2u);
    // A proposed code is exactly ten upper-case hexadecimal digits, and each showing draws a new
    // one. The anchors make a longer or shorter code fail.
    const QRegularExpression code(QStringLiteral("^[0-9A-F]{10}$"));
    EXPECT_TRUE(code.match(first).hasMatch()) << first.toStdString();
    EXPECT_TRUE(code.match(second).hasMatch()) << second.toStdString();
    EXPECT_NE(first, second);
    EXPECT_TRUE(picturesOnProducts) << "PRODUCTS.AddImage is 1";
    EXPECT_FALSE(picturesOnCustomers) << "CUSTOMERS.AddImage is 2";
    EXPECT_EQ(FrmAddNewRecord(), nullptr) << "the list freed it with itself";
}

TEST_F(AddNewRecordPanel, APostSendsTheCodeAndNameOnlyAndTheReloadedListShowsTheRecord) {
    QStringList before, after;
    bool hidden = false;
    QString codeLeft, nameLeft;
    Run(QStringLiteral("begin Kavrena.OpenForm(ftCustomers, fdtSingle, froAddNew, ffoNoFilter); end."),
        {[&](T_FrmBaseTemplateForm* f) {
            before = MainTexts(f);
            TFrmAddNewRecord* panel = OpenPanel(f);
            panel->FloatContainerAnimation->Stop();
            // The code is already filled in when the panel opens, so the empty name alone is what
            // stops this post. The panel stays up with its input.
            panel->BtnPostNewRecord->Click();
            EXPECT_EQ(Boxes, QStringList{"Name field could not be empty."});
            EXPECT_TRUE(panel->Visible());
            Post(panel, QStringLiteral("Q-1"), QStringLiteral(R"(Zeta "Z" \ 2)"));
            // The list is read straight after the click, before the slide out is ended, so the
            // reload has to happen within the post itself.
            after = MainTexts(f);
            codeLeft = panel->Record_Code->Text();
            nameLeft = panel->Record_Name->Text();
            panel->FloatContainerAnimation->Stop();
            hidden = !panel->Visible();
        }});
    EXPECT_EQ(SavedJson("PrgProc_SG_Cloud_InsertUpdatePCustomer"),
              QStringList{R"([{"Customer_Code":"Q-1","Customer_Name":"Zeta \"Z\" \\ 2"}])"})
        << "no reference, no pictures, and \"0|0\" is too short a place";
    const auto row = RowNamed("t_Customers", "Customer_Name", QStringLiteral(R"(Zeta "Z" \ 2)"));
    ASSERT_FALSE(row.is_null());
    EXPECT_EQ(row["Customer_Code"], "Q-1");
    EXPECT_EQ(row["Project_GUID"], kShopProject);
    // Still the one box from the empty name, so the successful post showed no message.
    EXPECT_EQ(Boxes, QStringList{"Name field could not be empty."});
    EXPECT_FALSE(before.contains(QStringLiteral(R"(Zeta "Z" \ 2)")));
    EXPECT_TRUE(after.contains(QStringLiteral(R"(Zeta "Z" \ 2)"))) << after.join(',').toStdString();
    EXPECT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(codeLeft, QString());
    EXPECT_EQ(nameLeft, QString());
    EXPECT_TRUE(hidden);
}

TEST_F(AddNewRecordPanel, AnOwningRecordAndAPlaceOfFourCharactersOrMoreJoinTheRecord) {
    QStringList after;
    // Replaces the "0|0" of SetUp. It must be set before the post, which is when the record is
    // built.
    AppObject()->FLocationValue = QStringLiteral("41.0|29.0");
    // The script sets the parameters one by one because it needs an owning record, G1, together
    // with the filter that limits the list to that record's products.
    Run(QStringLiteral("begin\r\n"
                       "  Kavrena.OpenFormParams.OpenFormTemplate := ftProducts;\r\n"
                       "  Kavrena.OpenFormParams.OpenDisplayType := fdtSingle;\r\n"
                       "  Kavrena.OpenFormParams.RecordOption := froAddNew;\r\n"
                       "  Kavrena.OpenFormParams.FilterOption := ffoDoFilter;\r\n"
                       "  Kavrena.OpenFormParams.CustomBackFormValuesOverWrite := True;\r\n"
                       "  Kavrena.OpenFormParams.CustomBackFormGUIDFiledValue := 'G1';\r\n"
                       "  Kavrena.RunOpenForm(Kavrena.OpenFormParams);\r\n"
                       "end."),
        {[&](T_FrmBaseTemplateForm* f) {
            Post(OpenPanel(f), QStringLiteral("Q-2"), QStringLiteral("Spring"));
            after = MainTexts(f);
        }});
    // The comparison is on text, so it fixes the order of the keys too: code, name, owning record,
    // place. Without pictures the Product_Images_List key is left out altogether, not sent empty.
    EXPECT_EQ(SavedJson("PrgProc_SG_Cloud_InsertUpdatePProduct"),
              QStringList{R"([{"Product_Code":"Q-2","Product_Name":"Spring","Rec_Reference_GUID":"G1",)"
                          R"("Rec_Location":"41.0|29.0"}])"})
        << "pictures are offered, but none was chosen";
    const auto row = RowNamed("t_Products", "Product_Name", QStringLiteral("Spring"));
    ASSERT_FALSE(row.is_null());
    EXPECT_EQ(row["Rec_Reference_GUID"], "G1");
    EXPECT_EQ(row["Rec_Location"], "41.0|29.0");
    EXPECT_EQ(after, (QStringList{"Bolt M6", "Spring"})) << "the list keeps to its owning record";
}

TEST_F(AddNewRecordPanel, FromTheThreadsViewTheSelectedRecordsLinkTheNewThread) {
    // Only two of the eleven links are set. The JSON still names all eleven, with an empty string
    // for each link that has no selected record, and again leaves out the place.
    Run(QStringLiteral("begin\r\n"
                       "  kvTemplateValues.Rec_Customer_GUID := 'C1';\r\n"
                       "  kvTemplateValues.Rec_Product_GUID := 'P1';\r\n"
                       "  Kavrena.OpenForm(ftThreadsView, fdtSingle, froAddNew, ffoNoFilter);\r\n"
                       "end."),
        {[&](T_FrmBaseTemplateForm* f) { Post(OpenPanel(f), QStringLiteral("Q-3"), QStringLiteral("Order 2")); }});
    EXPECT_EQ(SavedJson("PrgProc_SG_Cloud_InsertUpdatePThread"),
              QStringList{R"([{"Thread_Code":"Q-3","Thread_Name":"Order 2","Thread_Customer_GUID":"C1",)"
                          R"("Thread_Employee_GUID":"","Thread_Item_GUID":"","Thread_Product_GUID":"P1",)"
                          R"("Thread_Task_GUID":"","Thread_Group_GUID":"","Thread_Member_GUID":"",)"
                          R"("Thread_Type_GUID":"","Thread_Master_GUID":"","Thread_Activity_GUID":"",)"
                          R"("Thread_Pollquiz_GUID":""}])"});
    const auto row = RowNamed("t_Threads", "Thread_Name", QStringLiteral("Order 2"));
    ASSERT_FALSE(row.is_null());
    EXPECT_EQ(row["Thread_Customer_GUID"], "C1");
    EXPECT_EQ(row["Thread_Product_GUID"], "P1");
}

TEST_F(AddNewRecordPanel, ChosenPicturesUploadInOrderAndTheRecordListsTheirStoredNames) {
    // A 201 whose body goes on after the name's ";1" stores the name alone.
    World->Faults(R"([{"match":"upload","times":1,"status":201,"body":"front.jpg;1xyz"}])");
    int shownAfterOk = -1, picturesAfterOk = 0;
    QStringList names;
    Run(QString::fromLatin1(kProductsAddNew), {[&](T_FrmBaseTemplateForm* f) {
            TFrmAddNewRecord* panel = OpenPanel(f);
            ChoosePictures(panel, {Qt::red, Qt::green, Qt::blue});
            shownAfterOk = panel->NewImgList->ImageIndex();
            picturesAfterOk = panel->ImgList->Count();
            // Copied while the panel lives, since a successful post and the end of the list would
            // both take the strings away.
            for (int i = 0; i < panel->ImgStringList->Count(); ++i) names << panel->ImgStringList->Strings(i);
            Post(panel, QStringLiteral("Q-4"), QStringLiteral("Pictured"));
        }});
    EXPECT_EQ(picturesAfterOk, 3);
    EXPECT_EQ(shownAfterOk, 2) << "the viewer shows the last picture";
    EXPECT_EQ(names.size(), 3);

    const auto uploads = Uploads();
    ASSERT_EQ(uploads.size(), 3u);
    const std::string target = std::string("KAVRENA.TH:1.") + kShopFirm + ",2." + kShopProject + ",3.BOS";
    // The first name comes from the faulted reply, so it differs from the name under which the
    // simulated cloud logged that upload. The picture itself is therefore fetched by the logged
    // name in the loop, and only the record is checked against "front.jpg".
    QStringList stored{QStringLiteral("front.jpg")};
    const std::vector<QColor> colours{Qt::red, Qt::green, Qt::blue};
    for (std::size_t i = 0; i < uploads.size(); ++i) {
        const auto& upload = uploads[i];
        // The pictures went in the order they were chosen.
        const QByteArray sent =
            World->Admin("GET", QStringLiteral("/media/") + QString::fromStdString(upload["stored"].get<std::string>()));
        // The point (20, 15) is the middle of a 40 by 30 picture. JPEG does not keep colours
        // exactly, so the differences of the three channels are summed and allowed to stay below
        // 40. Two pictures in the wrong order would give far more: red against green is 255 + 255
        // = 510.
        const QColor centre = QImage::fromData(sent, "JPG").pixelColor(20, 15);
        EXPECT_LT(std::abs(centre.red() - colours[i].red()) + std::abs(centre.green() - colours[i].green()) +
                      std::abs(centre.blue() - colours[i].blue()),
                  40)
            << i;
        EXPECT_EQ(upload["part"], "upload");
        EXPECT_EQ(upload["target"], target);
        // The sent name is a generated one of seven hexadecimal digits, not the name of the chosen
        // file such as chosen1.jpg.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-fA-F]{7}\\.jpg$"))
                        .match(QString::fromStdString(upload["file"].get<std::string>()))
                        .hasMatch())
            << upload["file"];
    }
    stored << QString::fromStdString(uploads[1]["stored"].get<std::string>())
           << QString::fromStdString(uploads[2]["stored"].get<std::string>());
    // The names are joined by commas without spaces, in upload order, so the first entry is
    // front.jpg and the two logged names follow.
    EXPECT_EQ(SavedJson("PrgProc_SG_Cloud_InsertUpdatePProduct"),
              QStringList{QStringLiteral(R"([{"Product_Code":"Q-4","Product_Name":"Pictured",)"
                                         R"("Product_Images_List":"%1"}])")
                              .arg(stored.join(QLatin1Char(',')))});
    const auto row = RowNamed("t_Products", "Product_Name", QStringLiteral("Pictured"));
    ASSERT_FALSE(row.is_null());
    EXPECT_EQ(row["Product_Images_List"], stored.join(QLatin1Char(',')).toStdString());
    EXPECT_TRUE(QDir(TemporaryFolder()).exists()) << "made when missing";
    EXPECT_TRUE(TemporaryFiles().isEmpty());
}

TEST_F(AddNewRecordPanel, AFailedUploadOrSaveSavesNothingAndKeepsTheInputForAnotherTry) {
    // The third upload fails: the two before it pass untouched.
    World->Faults(R"([{"match":"upload","times":2,"delay_ms":0},)"
                  R"({"match":"upload","times":1,"status":500}])");
    QStringList afterUpload, afterSave;
    int savesAfterUpload = -1, savesAfterError = -1;
    bool openAfterUpload = false, openAfterSave = false;
    QString nameAfterUpload, nameAfterSave;
    int picturesAfterUpload = 0;
    QStringList after;
    Run(QString::fromLatin1(kProductsAddNew), {[&](T_FrmBaseTemplateForm* f) {
            TFrmAddNewRecord* panel = OpenPanel(f);
            // With the opening slide ended, an animation found running after a post can only be
            // the panel sliding away. That is why the "still open" checks below ask for both
            // visible and not running.
            panel->FloatContainerAnimation->Stop();
            ChoosePictures(panel, {Qt::red, Qt::green, Qt::blue});
            Post(panel, QStringLiteral("Q-5"), QStringLiteral("Retried"));
            afterUpload = Boxes;
            savesAfterUpload = int(Statements("PrgProc_SG_Cloud_InsertUpdatePProduct").size());
            openAfterUpload = panel->Visible() && !panel->FloatContainerAnimation->Running();
            nameAfterUpload = panel->Record_Name->Text();
            picturesAfterUpload = panel->ImgStringList->Count();

            // A media host out of reach raises, for the application's error handler.
            Adjust([](TCloudSettings& s) { s.MediaBaseUrl = QStringLiteral("http://127.0.0.1:1"); });
            // Click is called directly, so the exception reaches the test. It differs from the
            // refused upload above, which was answered with a status and ended in a message box.
            EXPECT_THROW(panel->BtnPostNewRecord->Click(), ECloudUploadError);
            // The media address is restored before the next try, so that the failure there comes
            // from the save and not from the pictures.
            Adjust([this](TCloudSettings& s) { s.MediaBaseUrl = World->Url(QString()); });
            savesAfterError = int(Statements("PrgProc_SG_Cloud_InsertUpdatePProduct").size());

            // Offline, the save is refused.
            Boxes.clear();
            Adjust([](TCloudSettings& s) { s.InternetProbePort = 1; });
            panel->BtnPostNewRecord->Click();
            afterSave = Boxes;
            openAfterSave = panel->Visible() && !panel->FloatContainerAnimation->Running();
            nameAfterSave = panel->Record_Name->Text();

            Boxes.clear();
            // The boxes were cleared just before, so what Boxes holds after Run comes from this
            // last try alone. Code, name and pictures were not entered again: the post uses what
            // the failed tries left in the panel.
            Adjust([](TCloudSettings& s) { s.InternetProbePort = TCloudSimWorld::Port(); });
            panel->BtnPostNewRecord->Click();
            after = MainTexts(f);
        }});
    EXPECT_EQ(afterUpload, QStringList{"Picture upload failed, nothing was saved."});
    EXPECT_EQ(savesAfterUpload, 0);
    EXPECT_TRUE(openAfterUpload);
    EXPECT_EQ(nameAfterUpload, QStringLiteral("Retried"));
    EXPECT_EQ(picturesAfterUpload, 3);
    EXPECT_EQ(savesAfterError, 0);
    // The offline save gives two boxes, and the panel's own message is the last. The size is
    // asserted first because last() must not be called on an empty list.
    ASSERT_EQ(afterSave.size(), 2);
    EXPECT_EQ(afterSave.last(), QStringLiteral("Post Failed!"));
    EXPECT_TRUE(openAfterSave);
    EXPECT_EQ(nameAfterSave, QStringLiteral("Retried"));
    EXPECT_TRUE(TemporaryFiles().isEmpty()) << "the failed upload's file is gone too";

    // The third try goes through: one record, with three pictures.
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join('|').toStdString();
    // One statement in all shows that none of the failed tries reached the save procedure. Three
    // names, not more, show that uploads from earlier tries are not carried into the record.
    const auto saved = SavedJson("PrgProc_SG_Cloud_InsertUpdatePProduct");
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].count(QStringLiteral(".jpg")), 3) << saved[0].toStdString();
    int rows = 0;
    for (const auto& row : Table("t_Products")) rows += row.value("Product_Name", "") == "Retried";
    EXPECT_EQ(rows, 1);
    EXPECT_TRUE(after.contains(QStringLiteral("Retried")));
}

} // namespace
} // namespace kv::test
