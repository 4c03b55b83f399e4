// A form unit's text into a design form with its events kept apart, and
// the design form back into text with the events in place.
#include "designer/form_unit_design.h"
#include "platform/rtl/string_list.h"
#include "platform/ui/form.h"
#include "tests/designer/designer_test_support.h"

#include <gtest/gtest.h>
#include <memory>

using namespace kv;
using namespace kv::test;

namespace {

const QStringList kSixLines{"object Form1: TForm1",       "  OnCreate = FormCreate", "  object B1: TKvButton",
                            "    OnClick = B1Click",      "  end",                   "end"};

// A design in its two halves: the form, owned here, and the event lines that were taken out of its
// text. GenerateFormText needs both to write the whole unit again.
struct TDesign {
    std::unique_ptr<TForm> Form;
    TStringList Events;
};

// Splits first and builds the form from the remaining document only, so the form never sees an
// event line. The caller owns the result.
std::unique_ptr<TDesign> Open(const QStringList& text) {
    auto design = std::make_unique<TDesign>();
    TSplitFormDesign split = SplitFormDesignEvents(text);
    design->Events.AddStrings(split.Events);
    design->Form.reset(CreateDesignForm(split.Document, nullptr));
    return design;
}

// Matches a whole line with its indentation and gives -1 when there is none. The tests assert a
// result above 0 before they read the line after it.
int IndexOf(const QStringList& lines, const QString& line) { return int(lines.indexOf(line)); }

TEST(FormUnitDesign, EventsLeaveTheDesignAndComeBackUnderTheirObjects) {
    std::unique_ptr<TDesign> d = Open(kSixLines);
    // The root's events are listed under Self, not under its name Form1; a component's events are
    // listed under its own name.
    EXPECT_EQ(d->Events.ToStringList(), (QStringList{"Self.OnCreate = FormCreate", "B1.OnClick = B1Click"}));
    ASSERT_EQ(d->Form->ComponentCount(), 1);
    EXPECT_EQ(d->Form->Components(0)->ClassName(), QStringLiteral("TKvButton"));
    EXPECT_EQ(d->Form->Components(0)->Name(), QStringLiteral("B1"));
    const QStringList text = GenerateFormText(d->Form.get(), &d->Events);
    // Stops the test before the fixed indexes below could run past the end.
    ASSERT_GE(text.size(), 6);
    EXPECT_TRUE(text[0].startsWith(QStringLiteral("object Form1: "))) << text[0].toStdString();
    EXPECT_EQ(text[1], QStringLiteral("  OnCreate = FormCreate"));
    const int button = IndexOf(text, QStringLiteral("  object B1: TKvButton"));
    ASSERT_GT(button, 0) << text.join(u'\n').toStdString();
    EXPECT_EQ(text[button + 1], QStringLiteral("    OnClick = B1Click"));
    // Read again, the generated text gives the same events and form.
    std::unique_ptr<TDesign> again = Open(text);
    EXPECT_EQ(again->Events.ToStringList(), d->Events.ToStringList());
    // The second round trip must change nothing: text to form to text gives the same lines, so
    // repeated saving does not drift.
    EXPECT_EQ(GenerateFormText(again->Form.get(), &again->Events), text);
}

TEST(FormUnitDesign, EventLinesGoUnderTheirOwnObjectOnlyInReverseListOrder) {
    // XB1 ends in B1, so a search for the object by only the end of its name would find both
    // buttons.
    std::unique_ptr<TDesign> d = Open({"object Form1: TForm1", "  object B1: TKvButton", "  end",
                                       "  object XB1: TKvButton", "  end", "end"});
    d->Events.Add(QStringLiteral("B1.OnClick = A"));
    d->Events.Add(QStringLiteral("B1.OnEnter = C"));
    d->Events.Add(QStringLiteral("Gone.OnClick = D")); // its object was deleted
    const QStringList text = GenerateFormText(d->Form.get(), &d->Events);
    const int b1 = IndexOf(text, QStringLiteral("  object B1: TKvButton"));
    const int xb1 = IndexOf(text, QStringLiteral("  object XB1: TKvButton"));
    ASSERT_GT(b1, 0);
    ASSERT_GT(xb1, b1);
    // A was added before C, yet C comes out first: the later a line stands in the list, the nearer
    // it is to its object line.
    EXPECT_EQ(text.mid(b1 + 1, 2), (QStringList{"    OnEnter = C", "    OnClick = A"}));
    EXPECT_EQ(text.filter(QStringLiteral("OnClick")).size(), 1) << "XB1 gets nothing of B1";
    EXPECT_EQ(text.filter(QStringLiteral("= D")).size(), 0);
    EXPECT_EQ(d->Events.Count(), 3) << "a line of a gone object stays in the list";
}

TEST(FormUnitDesign, ValuesThatHoldOnOrObjectAreOrdinaryProperties) {
    // The first value holds a word starting with On after spaces, the second a whole object
    // header. Neither may count as an event or as the start of an object, and the double space
    // must survive.
    std::unique_ptr<TDesign> d = Open({"object Form1: TForm1", "  object L1: TKvLabel", "    Text = 'Turn  On'",
                                       "  end", "  object L2: TKvLabel", "    Text = 'objects: object X: TY'", "  end",
                                       "end"});
    EXPECT_EQ(d->Events.Count(), 0);
    d->Events.Add(QStringLiteral("L2.OnClick = Pressed"));
    const QStringList text = GenerateFormText(d->Form.get(), &d->Events);
    EXPECT_EQ(text.filter(QStringLiteral("Text = 'Turn  On'")).size(), 1) << text.join(u'\n').toStdString();
    const int l2 = IndexOf(text, QStringLiteral("  object L2: TKvLabel"));
    ASSERT_GT(l2, 0);
    // The event stands right under the real L2 header, so the header inside the quoted text drew
    // nothing to itself.
    EXPECT_EQ(text[l2 + 1], QStringLiteral("    OnClick = Pressed"));
    EXPECT_EQ(text.filter(QStringLiteral("Pressed")).size(), 1);
}

TEST(FormUnitDesign, AnUnknownClassLeavesTheEventsAndNoDesignForm) {
    rFFM_File file = Unit("F", kUnitModule, {}, {"object F: TF", "  OnShow = Shown", "  object X: TNoSuchClass",
                                                 "    OnClick = XClick", "  end", "end"});
    TStringList events;
    // The list belongs to the test, so it can still be read after the exception.
    file.Events = &events;
    EXPECT_ANY_THROW(PrepareFormUnitDesign(file, nullptr, true));
    // Both events are there although the form failed: they are split off before the first object
    // is created.
    EXPECT_EQ(events.ToStringList(), (QStringList{"Self.OnShow = Shown", "X.OnClick = XClick"}));
    EXPECT_EQ(file.DesCtrl, nullptr);
}

} // namespace
