#pragma once
// TTabSet: a strip of tabs of one width, each with a text and a number the
// owner gives it (the tab's data). A click on a tab, or setting TabIndex,
// makes it the active tab; OnChange follows every change of the active
// tab. Removing every tab leaves no active tab (-1).

#include "platform/ui/styled_control.h"

#include <vector>

namespace kv {

class TTabSet : public TStyledControl {
    KV_OBJECT(TTabSet, TStyledControl)
public:
    explicit TTabSet(TComponent* owner);

    int TabCount() const { return int(FTabs.size()); }
    // Appends a tab; the first tab becomes active (without OnChange).
    int AddTab(const QString& text, int data);
    void ClearTabs();
    QString TabText(int index) const;
    void SetTabText(int index, const QString& text);
    int TabData(int index) const;
    int TabIndex() const { return FTabIndex; }
    void SetTabIndex(int value);
    float TabWidth() const { return FTabWidth; }
    void SetTabWidth(float value);

    TNotifyEvent OnChange;

    void MouseClick(TMouseButton button, TShiftState shift, float x, float y) override;

protected:
    void Paint() override;

private:
    struct TTab {
        QString Text;
        int Data = 0;
    };
    std::vector<TTab> FTabs;
    int FTabIndex = -1;
    float FTabWidth = 100;
};

} // namespace kv
