// The thread form reached from a products list a script opens: its set-up
// from the THREADS parameters, the breadcrumb, navigation through the
// back record's threads with their pictures and place, the guide pickers,
// deleting, the PDF, user actions, input hooks and the details.

#include "tests/business/thread_form_fixture.h"

#include "cloud/business_procedures.h"
#include "platform/data/json_query.h"
#include "platform/net/background_download.h"
#include "platform/packs/skin_inputs.h"
#include "platform/packs/skin_picture.h"
#include "platform/packs/ux_controls.h"
#include "platform/packs/ux_map_view.h"
#include "platform/rtl/string_list.h"
#include "platform/ui/label.h"
#include "platform/ui/memo.h"
#include "platform/ui/scroll_box.h"
#include "tests/support/window_mouse.h"
#include "platform/ui/timer.h"
#include "wrappers/ui/plain_wrappers.h"
#include "wrappers/ui/pro_family.h"

#include <QProcess>
#include <tuple>

namespace kv::test {
namespace {

using ThreadForm_ = ThreadFormTest;

// Finds a control by its component name. The callers use the result at once, so a name passed here
// must belong to a TControl on the form.
TControl* Control(TFrmThread* form, const char* name) {
    return ObjectAs<TControl>(form->FindComponent(QLatin1String(name)));
}

// The arguments after the standard leading ones.
QStringList ThreadStatements(const QStringList& all) {
    QStringList out;
    // Takes the text from the first separator to the end of the statement, so later commas and
    // quotes stay: a call ending in the GUID, 'NEXT_REC','H2' gives 'NEXT_REC','H2'. A statement
    // without that GUID argument gives an empty string, which still counts as an entry.
    for (const QString& s : all) out << s.section(QStringLiteral("'C5000000-0000-4000-8000-000000000011',"), 1);
    return out;
}

// The step copies the form's state into locals while the record is open, and the checks follow
// once the script has run.
TEST_F(ThreadForm_, AListRecordOpensTheFormAsTheProjectsParametersSetItUp) {
    QString caption, breadcrumb, marks, product, productGuid, codeCaption, codePrompt, backGuid;
    QStringList actions;
    std::map<std::string, bool> shown;
    // The flags start at the opposite of what is expected, and the row count at -1, so a step that
    // never ran cannot pass.
    bool postShown = false, amountEnabled = true, deleteShown = false, deleteEnabled = true, detailsShown = false,
         addShown = false;
    int structureRows = -1;
    bool structureHasFields = false;
    OnThreadForm([&](TFrmThread* form) {
        caption = form->Caption();
        breadcrumb = form->LblBrowse->Text();
        // Reads the marks and clears them. They go back to the opening of the list, which is why
        // the product list's own creation mark comes first in the expected text.
        marks = TakeMarks();
        product = form->Thread_Product_GUID->Text();
        productGuid = form->Thread_Product_GUID->TagString();
        backGuid = form->BackFormGUIDFiledValue;
        codeCaption = ObjectAs<TKvOrLabel>(form->FindComponent(QStringLiteral("Lbl_Thread_Code")))->Text();
        codePrompt = form->Thread_Code->TextPrompt();
        // These names must be the same set as the keys of the expected map below, since the maps
        // are compared whole: a name added on one side alone fails the test.
        for (const char* name : {"Thread_GUID", "Thread_Customer_GUID", "Thread_Master_GUID", "Thread_Code",
                                 "Thread_Piece", "Thread_Total_Factor", "Thread_Value_Text", "Thread_Value_Date",
                                 "Rec_Location", "BtnCustomer", "BtnMaster", "LytThread_Img", "Thread_Img_GUID",
                                 "LytUserActions"})
            shown[name] = Control(form, name)->Visible();
        postShown = form->BtnPostThread->Visible();
        amountEnabled = form->Thread_Amount->Enabled();
        deleteShown = form->BtnDeleteRecord->Visible();
        deleteEnabled = form->BtnDeleteRecord->Enabled();
        detailsShown = form->BtnThreadDetails->Visible();
        addShown = form->BtnAddNewRecord->Visible();
        for (int i = 0; i < form->CmbUserActionList->Count(); ++i) actions << form->CmbUserActionList->Items()->Strings(i);
        // The count and the field are read together because an empty row count alone would not
        // show that the structure had arrived: no rows but a known field means columns without
        // data.
        structureRows = form->ThreadDataQry->RecordCount();
        structureHasFields = form->ThreadDataQry->FindField(QStringLiteral("Thread_Images_List")) != nullptr;
    });
    EXPECT_EQ(caption, QStringLiteral("Shop Project/Products Threads"));
    EXPECT_EQ(breadcrumb, QStringLiteral(">>Bolt M6")) << "the list's empty breadcrumb and the record's name";
    EXPECT_EQ(backGuid, QStringLiteral("P1"));
    EXPECT_EQ(marks, QStringLiteral("created:TFrmProduct;thread created;thread shown;"));
    EXPECT_EQ(product, QStringLiteral("Bolt M6")) << "the pick of the list, from the selected-record context";
    EXPECT_EQ(productGuid, QStringLiteral("P1"));
    EXPECT_EQ(codeCaption, QStringLiteral("Order No")) << "FIELDCAPTIONS";
    EXPECT_EQ(codePrompt, QStringLiteral("Order No"));
    const std::map<std::string, bool> expected{
        {"Thread_GUID", true},        {"Thread_Customer_GUID", true}, {"Thread_Master_GUID", false},
        {"Thread_Code", true},        {"Thread_Piece", false},        {"Thread_Total_Factor", false},
        {"Thread_Value_Text", true},  {"Thread_Value_Date", false},   {"Rec_Location", true},
        {"BtnCustomer", true},        {"BtnMaster", false},           {"LytThread_Img", true},
        {"Thread_Img_GUID", false},   {"LytUserActions", true}};
    EXPECT_EQ(shown, expected)
        << "INPUTFIELDS, with the guide buttons; the picture edit always hidden; the user actions kept";
    EXPECT_TRUE(postShown);
    EXPECT_FALSE(amountEnabled) << "DISABLEINPUTS";
    EXPECT_TRUE(deleteShown && detailsShown && addShown);
    EXPECT_FALSE(deleteEnabled) << "no stored thread yet";
    EXPECT_EQ(actions, (QStringList{QStringLiteral("Mark the thread"), QStringLiteral("Blank action")}));
    EXPECT_EQ(structureRows, 0) << "the structure of a new thread, emptied";
    EXPECT_TRUE(structureHasFields);
    EXPECT_EQ(ThreadStatements(Statements("PrgProc_SG_Cloud_ListOfFirmProjectThreads")),
              (QStringList{QStringLiteral("'U02162678K',''"), QStringLiteral("'U02162678K',''")}))
        << "the list's structure and the form's";
}

TEST_F(ThreadForm_, ALongBreadcrumbTakesTenCharactersOfTheNextName) {
    // The two later taps each come 1100 ms after the previous one on this hand-moved clock,
    // without real waiting.
    TManualTimerService clock;
    QString breadcrumb;
    // The trail is 101 characters long. "Bolt M6" has only seven, fewer than the ten allowed, so
    // the whole name appears and the dots still follow it.
    const QString trail(101, QLatin1Char('x'));
    OnThreadForm([&](TFrmThread* form) {
        // BackForm is the list that opened the thread form, and its LblBrowse holds the trail the
        // form extends. Changing that label and tapping the same row again is enough to build a
        // new breadcrumb.
        auto* list = dynamic_cast<T_FrmBaseTemplateForm*>(form->BackForm);
        list->LblBrowse->SetText(trail);
        clock.Advance(1100);
        Tap(list, 0);
        breadcrumb = form->LblBrowse->Text();
        // What the form showed before is no trail of the next record.
        list->LblBrowse->SetText(QString());
        clock.Advance(1100);
        Tap(list, 0);
        breadcrumb += QLatin1Char(' ') + form->LblBrowse->Text();
    });
    // Two results joined by a blank: the long trail with a backslash, the name and dots, then the
    // plain ">>Bolt M6" of the tap made after the list's trail was emptied.
    EXPECT_EQ(breadcrumb, trail + QStringLiteral("\\Bolt M6... >>Bolt M6"));
}

TEST_F(ThreadForm_, OpenedWithoutAListTheFormShowsNoneOfTheLastRecordsCaptionOrTrail) {
    QString caption, breadcrumb;
    OnThreadForm([&](TFrmThread* form) {
        // The first opening through the list has already set a caption and a breadcrumb. The same
        // form object is shown again without a back form, so anything left over from Bolt would be
        // seen here.
        ShowThreadForm(nullptr);
        caption = form->Caption();
        breadcrumb = form->LblBrowse->Text();
    });
    EXPECT_EQ(caption, QStringLiteral("Thread Form"));
    EXPECT_EQ(breadcrumb, QString());
}

TEST_F(ThreadForm_, AStoredThreadWithoutANameCanBeDeletedPrintedAndDetailed) {
    // Stored before the form opens, so that navigation finds it. H3 is the thread the last-record
    // button reaches, and its GUID stays while its name becomes empty.
    ASSERT_TRUE(SaveThread(QStringLiteral(R"([{"Thread_GUID":"H3","Thread_Name":""}])")));
    std::vector<bool> enabled;
    OnThreadForm([&](TFrmThread* form) {
        form->BtnLastThread->Click();
        // The three buttons must follow the presence of a stored thread, not the text of its name:
        // a test for a non-empty name would leave them disabled here.
        for (TButton* button : {form->BtnDeleteRecord, form->BtnExportPDF, form->BtnThreadDetails})
            enabled.push_back(button->Enabled());
    });
    EXPECT_EQ(enabled, (std::vector<bool>{true, true, true}));
}

TEST_F(ThreadForm_, WithoutInputFieldsTheFormShowsNoInputsAndNoPost) {
    // Renaming the key makes the lookup of INPUTFIELDS find nothing while the rest of the
    // parameters stays valid JSON. The quotes are part of the match, so a longer key that merely
    // contains the word is untouched. It has to happen before the form opens and reads its
    // parameters.
    AppObject()->Global_ProjectParamJSON.replace(QStringLiteral("\"INPUTFIELDS\""), QStringLiteral("\"NOINPUTFIELDS\""));
    QStringList visible;
    bool post = true;
    OnThreadForm([&](TFrmThread* form) {
        // Walks the form's own components instead of a fixed list, so an input added later is
        // covered too. Collecting names lets a failure say which edit, memo or date edit was left
        // visible.
        for (int i = 0; i < form->ComponentCount(); ++i)
            if (auto* input = ObjectAs<TControl>(form->Components(i));
                input && (dynamic_cast<TCustomEdit*>(input) || dynamic_cast<TCustomMemo*>(input) ||
                          dynamic_cast<TDateEdit*>(input)) && input->Visible())
                visible << input->Name();
        post = form->BtnPostThread->Visible();
    });
    EXPECT_EQ(visible, QStringList());
    EXPECT_FALSE(post);
}

TEST_F(ThreadForm_, NavigationMovesThroughTheBackRecordsThreadsWithTheirPicturesAndPlace) {
    // A snapshot of the form after one move. The controls are reused by the next move, so their
    // values are copied out before it.
    struct TStop {
        QString Code, Task, TaskGuid, Coordinate;
        QStringList Names;
        int Pictures;
        QRgb FirstPixel;
        bool DeleteEnabled;
        std::vector<TMapCoordinate> Pins;
    };
    std::vector<TStop> stops;
    bool mapOverInput = false;
    OnThreadForm([&](TFrmThread* form) {
        // Stays on for the whole test, so the missing pins of the first stop come from the form's
        // map option alone.
        AppObject()->FLocationIsActive = true;
        const auto stop = [&] {
            // The thread's pictures come from the network after it shows.
            SpinUntil([] { return BackgroundDownloadsRunning() == 0; });
            // Item 0 can be read at a stop without pictures as well, because the list then holds
            // its placeholder; that is also why such a stop counts one picture but no names.
            TBitmap* first = form->ImgListThread->Items(0)->Bitmap();
            QStringList names;
            for (int i = 0; i < form->FImageList->Count(); ++i) names << form->FImageList->Strings(i);
            std::vector<TMapCoordinate> pins;
            // The map pointer is part of the loop condition because no map need exist while the
            // option is off; the pins then stay empty.
            for (int i = 0; form->FormUxMapView && i < form->FormUxMapView->MarkerCount(); ++i)
                pins.push_back(form->FormUxMapView->Markers(i).Position);
            // The values are given by position and must keep the order of TStop's fields.
            stops.push_back({form->Thread_Code->Text(), form->Thread_Task_GUID->Text(),
                             form->Thread_Task_GUID->TagString(), form->LblCoordinate->Text(), names,
                             form->ImgListThread->Count(), first->Image().pixel(2, 2),
                             form->BtnDeleteRecord->Enabled(), pins});
        };
        // The project's map option, off for the first stop.
        form->ParamFormMapViewIsActive = false;
        form->BtnFirstThread->Click();
        stop();
        // Switched on between two moves: the next record shown is the first to get a pin. The
        // moves then run H2, H3, a next that finds nothing, back to H2, and last to H3, giving
        // five stops.
        form->ParamFormMapViewIsActive = true;
        form->BtnNextThread->Click();
        stop();
        form->BtnNextThread->Click();
        stop();
        form->BtnPriorThread->Click();
        stop();
        form->BtnLastThread->Click();
        stop();
        TUxMapView* map = form->FormUxMapView;
        // A map that was never made gives false instead of a null access. Otherwise it must share
        // the input's parent and start at or below the input's lower edge.
        mapOverInput = map && map->ParentControl() == form->Rec_Location->ParentControl() &&
                       map->Position()->Y() >= form->Rec_Location->Position()->Y() + form->Rec_Location->Height();
    });
    // The checks below index the stops directly, so a step that did not run must end the test
    // here.
    ASSERT_EQ(stops.size(), 5u);
    const QString red = World->Url(QStringLiteral("/static/media/thread-red.jpg"));
    const QString blue = World->Url(QStringLiteral("/static/media/thread-blue.jpg"));
    EXPECT_EQ(stops[0].Code, QStringLiteral("O-2"));
    EXPECT_EQ(stops[0].Task, QStringLiteral("Count stock")) << "a GUID input shows the record's name";
    EXPECT_EQ(stops[0].TaskGuid, QStringLiteral("T1"));
    // The stored text is shown as it is, with decimal commas. The same thread at the fourth stop
    // must still put its pin at 41.0082, 28.9784.
    EXPECT_EQ(stops[0].Coordinate, QStringLiteral("41,0082|28,9784")) << "map off: the place in the label only";
    EXPECT_TRUE(stops[0].Pins.empty());
    // An entry joins a number, the FROMCLOUD: mark and the picture's address. Red comes before
    // blue, and the pixel check on the first picture relies on that order.
    EXPECT_EQ(stops[0].Names, (QStringList{QStringLiteral("7;FROMCLOUD:") + red, QStringLiteral("8;FROMCLOUD:") + blue}));
    EXPECT_EQ(stops[0].Pictures, 2);
    // A threshold instead of an exact colour, since JPEG compression shifts pixel values slightly.
    EXPECT_GT(qRed(stops[0].FirstPixel), 150) << "the stored picture itself";
    EXPECT_TRUE(stops[0].DeleteEnabled);
    EXPECT_EQ(stops[1].Code, QStringLiteral("O-3"));
    EXPECT_EQ(stops[1].Coordinate, QStringLiteral("41.0151|28.9795"));
    // Both decimal forms of a stored place reach the map.
    for (const auto& [index, latitude, longitude] :
         {std::tuple{1, 41.0151, 28.9795}, std::tuple{3, 41.0082, 28.9784}, std::tuple{4, 41.0151, 28.9795}}) {
        // Must stop the test before Pins[0] is read. Exactly one pin also shows that a move
        // replaces the previous record's pin: the later stops would otherwise hold several.
        ASSERT_EQ(stops[index].Pins.size(), 1u) << index;
        EXPECT_NEAR(stops[index].Pins[0].Latitude, latitude, 1e-9) << index;
        EXPECT_NEAR(stops[index].Pins[0].Longitude, longitude, 1e-9) << index;
    }
    EXPECT_TRUE(mapOverInput) << "the map fills the place's layout below its input";
    EXPECT_EQ(stops[1].Names, QStringList()) << "a thread without pictures";
    EXPECT_EQ(stops[1].Pictures, 1) << "the placeholder";
    EXPECT_EQ(stops[2].Code, QStringLiteral("O-3")) << "nothing after the last: the form stays";
    EXPECT_EQ(stops[3].Code, QStringLiteral("O-2"));
    EXPECT_EQ(stops[4].Code, QStringLiteral("O-3"));
    // The first two statements come from opening the list and the form, the other five from the
    // moves. First and last send a filter on the back record P1, while next and prior send the
    // GUID of the thread on show. The prior call carries H3, so the next that found nothing left
    // the current thread in place. The doubled quotes are SQL's escape for a quote inside a
    // string.
    EXPECT_EQ(ThreadStatements(Statements("PrgProc_SG_Cloud_ListOfFirmProjectThreads")),
              (QStringList{QStringLiteral("'U02162678K',''"), QStringLiteral("'U02162678K',''"),
                           QStringLiteral("'FIRST_REC','Threads.Rec_Reference_GUID=''P1'''"),
                           QStringLiteral("'NEXT_REC','H2'"), QStringLiteral("'NEXT_REC','H3'"),
                           QStringLiteral("'PRIOR_REC','H3'"),
                           QStringLiteral("'LAST_REC','Threads.Rec_Reference_GUID=''P1'''")}));
    // Four picture requests for five moves: the next that found no thread asks for no pictures.
    EXPECT_EQ(ThreadStatements(Statements("PrgProc_SG_Cloud_ListOfFirmProjectMetaFiles")),
              (QStringList{QStringLiteral("'H2','1=1 ORDER BY Upload_Date DESC','THREADS'"),
                           QStringLiteral("'H3','1=1 ORDER BY Upload_Date DESC','THREADS'"),
                           QStringLiteral("'H2','1=1 ORDER BY Upload_Date DESC','THREADS'"),
                           QStringLiteral("'H3','1=1 ORDER BY Upload_Date DESC','THREADS'")}));
}

TEST_F(ThreadForm_, AGuideButtonPicksThroughAListBetweenItsHooks) {
    QString customer, customerGuid, marks;
    TFormRecordOption option = froReadOnly;
    OnThreadForm([&](TFrmThread* form) {
                     // Drops the marks left by opening the form, so that only the guide's hooks
                     // are compared.
                     TakeMarks();
                     // The click returns after the picker has been served by the second step
                     // below, so the picked customer can be read on the next line.
                     form->BtnCustomer->Click();
                     customer = form->Thread_Customer_GUID->Text();
                     customerGuid = form->Thread_Customer_GUID->TagString();
                     marks = TakeMarks();
                 },
                 {[&](T_FrmBaseTemplateForm* picker) {
                     // Read before the tap, while the picker is open. The variable starts as
                     // froReadOnly, so the expected froAddNew can only come from the picker.
                     option = picker->CallRecordOption;
                     Tap(picker, 0);
                 }});
    EXPECT_EQ(Shown, (QStringList{QStringLiteral("TFrmProduct"), QStringLiteral("TFrmCustomer")}));
    EXPECT_EQ(option, froAddNew) << "THREADS.CustomersGuideAddNew";
    EXPECT_EQ(customer, QStringLiteral("Acme"));
    EXPECT_EQ(customerGuid, QStringLiteral("C1"));
    EXPECT_EQ(marks, QStringLiteral("guide before;customer hook;guide after;"));

    // A before hook that cancels opens no picker.
    Shown.clear();
    OnThreadForm([&](TFrmThread* form) {
        // Set inside the step, after the form's opening hooks have run, so that it is in place for
        // the guide's before hook. No picker step is passed this time, and an opened customer list
        // would appear in Shown.
        AppObject()->FGlobalVariableInteger = 5;
        TakeMarks();
        form->BtnCustomer->Click();
        marks = TakeMarks();
    });
    EXPECT_EQ(Shown, QStringList{QStringLiteral("TFrmProduct")});
    // Cancelling skips the customer hook and the after hook too, not just the list.
    EXPECT_EQ(marks, QStringLiteral("guide before;"));
}

TEST_F(ThreadForm_, DeleteAsksAndSendsTheThreadsGuid) {
    QString codeAfterNo, codeAfterYes;
    OnThreadForm([&](TFrmThread* form) {
        form->BtnFirstThread->Click();
        // The answer is set before the click because the question is asked and answered while the
        // click runs.
        Dialogs.Answer(mrNo);
        form->BtnDeleteRecord->Click();
        codeAfterNo = form->Thread_Code->Text();
        Dialogs.Answer(mrYes);
        form->BtnDeleteRecord->Click();
        codeAfterYes = form->Thread_Code->Text();
    });
    EXPECT_EQ(Dialogs.Texts(), (QStringList{QStringLiteral("Are you sure you want to delete the record?"),
                                            QStringLiteral("Are you sure you want to delete the record?")}));
    EXPECT_EQ(codeAfterNo, QStringLiteral("O-2"));
    EXPECT_EQ(codeAfterYes, QString()) << "a new record";
    // Two clicks but one save: the refused question sent nothing. The save carries just the GUID
    // and the deletion mark, not the thread's other fields.
    EXPECT_EQ(SavedThreadJson(), QStringList{QStringLiteral(R"([{"Thread_GUID":"H2","Rec_Deleted":"1"}])")});
    // The row is still found, so deleting marks it instead of removing it. dump() gives 1 for a
    // number but "1" with quotes for a string, so this also checks that the text sent was stored
    // as a number.
    EXPECT_EQ(Thread("H2").value("Rec_Deleted", nlohmann::json()).dump(), "1");
}

TEST_F(ThreadForm_, ThePdfHoldsTheBreadcrumbAndTheShownInputsUnderASafeName) {
    // Takes the place of the system's launcher for the length of the test and puts the previous
    // one back at its end. It must exist before the export click, which asks for the finished file
    // to be opened.
    TOpenedDocuments desktop;
    OnThreadForm([&](TFrmThread* form) {
        // Moves to the stored thread H2, whose GUID becomes the file's name.
        form->BtnFirstThread->Click();
        form->BtnExportPDF->Click();
    });
    ASSERT_EQ(desktop.Opened.size(), 1);
    EXPECT_EQ(desktop.Opened[0], AppObject()->FAppFilesPath + QStringLiteral("H2.pdf"));
    QProcess text;
    // The dash makes pdftotext write to standard output, where the test reads it, instead of to a
    // file.
    text.start(QStringLiteral("pdftotext"), {desktop.Opened[0], QStringLiteral("-")});
    // False when the tool cannot be started as well as when it takes longer than 20 seconds, so
    // pdftotext must be installed where the tests run.
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString pdf = QString::fromUtf8(text.readAllStandardOutput());
    // pdftotext joins the blanks between a prompt and its text.
    for (const char* line : {">>Bolt M6", "Thread GUID Order 2 of Bolt", "Order No O-2", "Count stock", "of Bolt", "Thread Footer"})
        EXPECT_TRUE(pdf.contains(QLatin1String(line))) << line << "\n" << pdf.toStdString();
    EXPECT_FALSE(pdf.contains(QStringLiteral("Piece"))) << "hidden inputs stay out";

    // Letters, digits and hyphens are kept, and each dot, slash, blank or backslash becomes one
    // underscore: the six characters of "../../" give six underscores, then "etc", one more and
    // "x". An empty GUID falls back to "Thread", so the file always has a name.
    const struct {
        const char* Guid;
        const char* File;
    } names[] = {{"5E0C1A52-7D4B-4C1E", "5E0C1A52-7D4B-4C1E"}, {"../../etc/x", "______etc_x"},
                 {"a b\\c", "a_b_c"}, {"", "Thread"}};
    for (const auto& n : names)
        EXPECT_EQ(ThreadPdfFileName(QLatin1String(n.Guid)), QLatin1String(n.File)) << n.Guid;
}

TEST_F(ThreadForm_, UserActionsInputHooksAndDetailsRunUnderTheirNames) {
    QString marks, focusMarks;
    OnThreadForm([&](TFrmThread* form) {
        TakeMarks();
        form->CmbUserActionList->SetItemIndex(0);
        form->BtnUserActions->Click();
        marks = TakeMarks();
        // Clears the boxes shown so far, so that the count of one below belongs to the blank
        // action alone.
        Boxes.clear();
        form->CmbUserActionList->SetItemIndex(1);
        form->BtnUserActions->Click();
        // Focusing the code runs its enter hook, and moving on to the next input runs its leave
        // hook; one focus change alone would show only half of the pair.
        form->Thread_Code->SetFocus();
        form->Thread_Value_Str->SetFocus();
        focusMarks = TakeMarks();
        // Brings up a stored thread first, because the details button is meant for a stored
        // record.
        form->BtnFirstThread->Click();
        form->BtnThreadDetails->Click();
    });
    EXPECT_EQ(marks, QStringLiteral("thread action:TFrmThread;"));
    EXPECT_EQ(Boxes.size(), 1) << "a blank action shows the script log";
    EXPECT_EQ(focusMarks, QStringLiteral("code entered;code left;"));
    ASSERT_EQ(Details.size(), 1u);
    // The details route is a recorder, so this checks that the thread form hands itself over as
    // the calling form.
    EXPECT_EQ(Details[0].Form, static_cast<TCommonCustomForm*>(ThreadForm()));
    EXPECT_FALSE(Details[0].MyProfile);
}

TEST_F(ThreadForm_, AtItsDefaultSizeTheWheelReachesThePicturesAndTheNavigationStaysInSight) {
    TRectF box, pictures, crumb;
    std::vector<TRectF> navigation;
    std::string rows;
    OnThreadForm([&](TFrmThread* form) {
        TVertScrollBox* fields = form->VertScrollFields;
        // The wheel over the middle of the field area, where edits and the
        // notes memo pass under the pointer, as far as it goes.
        const TRectF area = fields->AbsoluteRect();
        // A negative delta scrolls down, 120 being one notch. The pointer stays at the same point
        // of the box while the content moves beneath it, so different controls receive the wheel
        // in turn.
        for (int notch = 0; notch < 60; ++notch)
            WheelWithMouse(form, area.CenterPoint(), -120);
        box = area;
        // Measured after the scrolling and in absolute coordinates, so it can be compared with the
        // box, which does not move itself.
        pictures = form->LytThread_Img->AbsoluteRect();
        crumb = form->LblBrowse->AbsoluteRect();
        for (TControl* b : std::initializer_list<TControl*>{form->BtnFirstThread, form->BtnPriorThread,
                                                            form->BtnNextThread, form->BtnLastThread})
            navigation.push_back(b->AbsoluteRect());
        // Collects name, top and height of each visible row only for the failure message, to show
        // which row pushed the pictures out of reach.
        for (TFmxObject* child : fields->Content()->ChildList())
            if (auto* c = ObjectAs<TControl>(child); c && c->Visible())
                rows += QStringLiteral("%1 %2+%3; ").arg(c->Name()).arg(c->Position()->Y()).arg(c->Height()).toStdString();
    });
    // Half a unit of tolerance absorbs fractions from the layout; the lower edge of the pictures
    // must otherwise lie within the box.
    EXPECT_LE(pictures.Bottom, box.Bottom + 0.5f) << "box " << box.Top << ".." << box.Bottom << ": " << rows;
    EXPECT_GE(pictures.Top, box.Top);
    for (const TRectF& b : navigation) {
        // Whole, between the breadcrumb and the fields, however far they scrolled.
        EXPECT_GE(b.Top, crumb.Bottom - 0.5f) << "a navigation button under the breadcrumb";
        EXPECT_LE(b.Bottom, box.Top + 0.5f) << "the navigation scrolled with the fields";
    }
}

TEST_F(ThreadForm_, TheWheelOverAnInputScrollsTheFieldsAsBesideIt) {
    // Both start at zero, so a step that never ran fails the final comparison.
    float before = 0, after = 0;
    OnThreadForm([&](TFrmThread* form) {
        // An edit takes no wheel: it goes to the area the edit stands in.
        const TPointF overEdit = form->Thread_Product_GUID->AbsoluteRect().CenterPoint();
        // The task input serves as the marker of movement: its absolute top gets smaller as the
        // content scrolls up.
        before = form->Thread_Task_GUID->AbsoluteRect().Top;
        for (int notch = 0; notch < 3; ++notch) WheelWithMouse(form, overEdit, -120);
        after = form->Thread_Task_GUID->AbsoluteRect().Top;
    });
    // Asks for more than 20 units over three notches, so a tiny shift does not pass for scrolling.
    EXPECT_LT(after, before - 20) << "the fields stood still under a wheel over an edit";
}

} // namespace
} // namespace kv::test
