// The "Database Table" tab: the rows of the connected data file, one per age group, and the
// list of its fields, whose marks choose the columns of the result tables.
#pragma once

#include "app/ui/ViewerPart.h"

class QCheckBox;
class QListWidget;
class QSplitter;

namespace veltra {

class DbGrid;
class DbNavigator;
class DbRichText;
class IniFile;

class DatabaseTab : public ViewerPart
{
    Q_OBJECT
public:
    DatabaseTab(ViewerState& state, QWidget* parent);

    /// Lists the connected file's fields, every one marked.
    void ListFields(const QStringList& names);
    /// The marks of the listed fields, in their order.
    QList<bool> MarkedFields() const;

    /// The sizes of the tab's two splitters ([Window] DatabaseSplitter=, FieldsSplitter=,
    /// each QSplitter::saveState in base64).
    void ReadSettings(const IniFile& ini);
    void WriteSettings(IniFile& ini) const;

private:
    DbGrid* DBGrid2 = nullptr;
    DbNavigator* DBNavigator5 = nullptr;
    QListWidget* clbVar = nullptr;
    QWidget* pnDoSelection = nullptr;
    QCheckBox* cbAll = nullptr;
    DbRichText* dbVarLabel = nullptr;
    QSplitter* m_splitter = nullptr;
    QSplitter* m_fieldsSplitter = nullptr;
};

} // namespace veltra
