#pragma once
// One tile of the project list: the project's picture and name, the IDE
// button of projects of the member's own firms, and the mark of projects
// whose parameters are in the offline cache.
//
// Tag is the project's index in the list; DataText is
// "Firm_GUID|Project_GUID|Project_Name"; Tag1 is 1 for the own-firm mark;
// Detail6 is "1" for the cache mark.

#include "platform/ui/shapes.h"

namespace kv {

class TBitmap;
class TButton;
class TCircle;
class TLabel;

class TProjectListItem : public TRectangle {
    KV_OBJECT(TProjectListItem, TRectangle)
public:
    explicit TProjectListItem(TComponent* owner);

    QString Caption() const;
    void SetCaption(const QString& value);
    // The project's logo in place of its initial (a copy is kept).
    void SetPicture(const TBitmap* APicture);
    QString DataText;
    int Tag1 = 0;
    QString Detail;
    QString Detail6;

    TRectangle* ImgProjectIcon;
    TLabel* LblProjectName;
    TButton* IDEProjectBtn;
    TCircle* ProjectCacheImg;

    // Places the children for the tile's width and shows the marks that
    // Tag1 and Detail6 ask for.
    void PrepareDraw(float itemWidth);
    // The firm and project of the data text (1 or 2), trimmed.
    QString DataPart(int index) const;

private:
    // The picture of a project without a logo: its initial.
    TLabel* FInitial;
};

// The height of the name at the label's font, wrapped at AWidth, plus one
// line's height.
int MeasureProjectNameHeight(TLabel* ALabel, float AWidth, const QString& AText);

} // namespace kv
