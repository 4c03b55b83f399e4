#pragma once
// TUxObjectInspector: the UI extras' object inspector. A tree in two
// columns, name and value, of the inspected object's published properties
// (events left out), sorted by name, on a real Qt tree view in the scene.
//
// Values are read and written through reflection, each kind in its own
// editor, which opens on a single click into the value column: numbers and
// texts in a line; Booleans and enumerations as a list of their names; a
// set as a node per element (True or False); colours by name or as
// "xAARRGGBB", with a swatch; a nested object (Position, Margins, a font)
// as a node of its own properties; a component reference as a list of the
// components of the form the object sits in. A value that does not fit its
// property is refused with the platform's conversion error and the old
// value stays; every accepted edit raises OnNodeChanged.

#include "platform/rtl/method.h"
#include "platform/ui/styled_control.h"
#include "platform/ui/widget_host.h"

#include <QStringList>
#include <memory>
#include <vector>

class QTreeView;

namespace kv {

struct TPropertyInfo;
class TUxObjectInspector;
class TUxInspectorModel;

// How a node's value is edited.
enum class TUxInspectorEditor : std::uint8_t {
    None,  // read only: a nested object's own row, a record, a set's row
    Text,  // a line: numbers, texts, characters, variants
    List,  // a choice among Choices(): Booleans, enumerations, set elements, references
    Color, // a colour name or "xAARRGGBB"
};

// One row: a published property of an object, or one element of a set.
class TUxInspectorNode {
public:
    TUxInspectorNode(TUxInspectorNode* parent, TObject* instance, const TPropertyInfo* property, int element = -1);

    TUxInspectorNode* ParentNode() const { return FParent; }
    int Count() const { return int(FItems.size()); }
    TUxInspectorNode* Items(int index) const { return FItems.at(std::size_t(index)).get(); }
    int Index() const { return FIndex; }

    // The object whose property the row shows, and the property.
    TObject* Instance() const { return FInstance; }
    const TPropertyInfo* Property() const { return FProperty; }
    // The set element's ordinal, or -1 for a property row.
    int SetElement() const { return FElement; }
    // The property's name, or the set element's.
    QString Caption() const;
    // The captions from the top row down, joined by ".": "Position.X".
    QString Path() const;

    TUxInspectorEditor Editor() const;
    bool IsReadOnly() const { return Editor() == TUxInspectorEditor::None; }
    // The value as the row shows it, read now.
    QString Text() const;
    // The names a List or Color editor offers.
    QStringList Choices() const;
    // The nested object a row expands into, or none.
    TObject* NestedObject() const;

private:
    friend class TUxObjectInspector;
    // The rows of a nested object or a set, depth rows deep at most.
    void AddItems(int depth);
    void WriteText(const QString& text) const;

    TUxInspectorNode* FParent;
    TObject* FInstance;
    const TPropertyInfo* FProperty;
    int FElement;
    int FIndex = 0;
    TObject* FNested = nullptr; // what the row expanded into
    std::vector<std::unique_ptr<TUxInspectorNode>> FItems;
};

using TUxInspectorNodeEvent = Event<void(TObject* Sender, TUxInspectorNode* Node)>;

class TUxObjectInspector : public TStyledControl {
    KV_OBJECT(TUxObjectInspector, TStyledControl)
public:
    explicit TUxObjectInspector(TComponent* owner);
    ~TUxObjectInspector() override;

    TObject* InspectedObject() const { return FInspected; }
    // Shows the object's properties (none: an empty tree).
    void SetInspectedObject(TObject* value);

    // The captions of the name (0) and value (1) columns.
    QString ColumnCaption(int index) const;
    void SetColumnCaption(int index, const QString& value);

    // The top rows, and a row by its path (letter case ignored).
    int Count() const { return int(FNodes.size()); }
    TUxInspectorNode* Items(int index) const { return FNodes.at(std::size_t(index)).get(); }
    TUxInspectorNode* FindNode(const QString& path) const;
    // Writes the text into the node's property as its editor does, then
    // raises OnNodeChanged; a text the property refuses raises.
    void SetNodeText(TUxInspectorNode* node, const QString& text);
    // Shows the values as they are now (the rows again when a nested
    // object was replaced).
    void RefreshValues();

    TUxInspectorNodeEvent OnNodeChanged;

    TWidgetHost* WidgetHost() const override;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TUxInspectorModel;
    QTreeView* View() const;
    void Rebuild();
    bool RowsStale() const;

    std::unique_ptr<TWidgetHost> FHost;
    TUxInspectorModel* FModel = nullptr;
    TObject* FInspected = nullptr;
    std::vector<std::unique_ptr<TUxInspectorNode>> FNodes;
    QString FCaptions[2];
};

} // namespace kv
