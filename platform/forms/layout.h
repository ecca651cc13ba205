// Layouts written as a nested declaration that looks like the window:
//
//   SetLayout(Column{
//       Grid{{"&Name:", txtName},
//            {"&Format:", Row{cmbFormat, chkFirstRow, Stretch()}}},
//       Grow(Group("Fields", Row{lstFields, Column{cmdAdd, cmdRemove, Stretch()}})),
//       Row{Stretch(), cmdOK, cmdCancel, cmdHelp},
//   });
//
// Every item is made to be placed exactly once.

#pragma once

#include <initializer_list>
#include <string_view>

#include <QGroupBox>
#include <QLayout>
#include <QSplitter>
#include <QTabWidget>
#include <QWidget>

namespace qv::ui {

// A control, a nested layout, a bare text (which makes a label) or, by default, nothing. A label
// leads its "&" key to the control that follows it.
struct Item {
  Item() = default;
  Item(QWidget* control) : control(control) {}  // NOLINT(google-explicit-constructor)
  Item(const char* label);                      // NOLINT(google-explicit-constructor)

  QWidget* control = nullptr;
  QLayout* layout = nullptr;
  int share = 0;  // of the room that is left over
};

struct Row : Item {
  Row(std::initializer_list<Item> items);
};

struct Column : Item {
  Column(std::initializer_list<Item> items);
};

// Rows whose items line up. The last item of a short row takes the rest of it. Spare width goes to
// the columns that hold a growing item, or else to the last.
struct Grid : Item {
  Grid(std::initializer_list<std::initializer_list<Item>> rows);
};

// The item takes spare room; a Stretch is spare room alone.
Item Grow(Item item, int share = 1);
Item Stretch(int share = 1);

// These are controls, so they can be Named, kept, hidden and disabled as a whole.
QGroupBox* Group(std::string_view title, Item content);
QWidget* Panel(Item content);
// A panel that is as large as its content asks where there is room, and scrolls where there is not.
QWidget* Scrolled(Item content);
// Side by side, with handles between them.
QSplitter* Panes(std::initializer_list<Item> panes);

struct Tab {
  std::string_view title;
  Item content;
};
QTabWidget* Tabs(std::initializer_list<Tab> tabs);

// The item as a layout that a widget or another layout can take.
QLayout* AsLayout(const Item& item);

}  // namespace qv::ui
