/*
 * Builds Qt layouts and container widgets from nested lists of items. Inner items are built first,
 * so a nested layout is complete when Line or Grid adds it to its parent, and Qt's parent-child
 * tree takes over the ownership from there. Where Qt wants a widget, Panel wraps a layout in one;
 * where it wants a layout, AsLayout wraps a lone control in a column.
 */
#include "platform/forms/layout.h"

#include <algorithm>

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>

#include "platform/forms/controls.h"
#include "platform/forms/strings.h"

namespace qv::ui {
namespace {

constexpr int kSpacing = 8;

// For Row{txtSize, Stretch()} this is txtSize. It looks one level deep: a layout that is empty, or
// that opens with a stretch or another layout, gives null, and the label gets no buddy.
QWidget* FirstControl(const Item& item) {
  if (item.control || !item.layout) return item.control;
  return item.layout->count() > 0 ? item.layout->itemAt(0)->widget() : nullptr;
}

// Only a label that names a key gets a buddy: the others may come to show a user's "&".
void ConnectLabels(std::initializer_list<Item> items) {
  QLabel* label = nullptr;
  for (const Item& item : items) {
    // Here label is still the item just before this one, or null if that was no label, so the
    // buddy must be set before label moves on.
    if (label && label->text().contains('&')) label->setBuddy(FirstControl(item));
    label = qobject_cast<QLabel*>(item.control);
  }
}

QLayout* Line(QBoxLayout::Direction direction, std::initializer_list<Item> items) {
  auto* line = new QBoxLayout(direction);
  line->setSpacing(kSpacing);
  for (const Item& item : items) {
    if (item.control) {
      line->addWidget(item.control, item.share);
    } else if (item.layout) {
      line->addLayout(item.layout, item.share);
    } else {
      line->addStretch(item.share);
    }
  }
  ConnectLabels(items);
  return line;
}

}  // namespace

Item::Item(const char* label) : control(Label("", label)) {}

Row::Row(std::initializer_list<Item> items) { layout = Line(QBoxLayout::LeftToRight, items); }

Column::Column(std::initializer_list<Item> items) { layout = Line(QBoxLayout::TopToBottom, items); }

Grid::Grid(std::initializer_list<std::initializer_list<Item>> rows) {
  // At least one column, so that columns - 1 is a valid index even for an empty grid.
  int columns = 1;
  for (const auto& items : rows) columns = std::max(columns, static_cast<int>(items.size()));

  auto* grid = new QGridLayout;
  grid->setSpacing(kSpacing);
  bool grows = false;
  for (int row = 0; const auto& items : rows) {
    for (int column = 0; const Item& item : items) {
      // The address tells the last item of the row. In a grid of four columns, the second and last
      // item of a row stands in column 1 and spans 4 - 1 = 3.
      const int span = &item + 1 == items.end() ? columns - column : 1;
      if (item.control) grid->addWidget(item.control, row, column, 1, span);
      if (item.layout) grid->addLayout(item.layout, row, column, 1, span);
      // Setting a share of 0 as well would undo the stretch that an earlier row gave this column.
      if (item.share > 0) grid->setColumnStretch(column, item.share);
      grows |= item.share > 0;
      ++column;
    }
    ConnectLabels(items);
    ++row;
  }
  if (!grows) grid->setColumnStretch(columns - 1, 1);
  layout = grid;
}

// A Row, Column or Grid passed here is cut down to its Item part, which loses nothing, as they add
// no fields.
Item Grow(Item item, int share) {
  item.share = share;
  return item;
}

Item Stretch(int share) { return Grow({}, share); }

QGroupBox* Group(std::string_view title, Item content) {
  auto* group = new QGroupBox(ToQt(title));
  group->setLayout(AsLayout(content));
  return group;
}

QWidget* Panel(Item content) {
  auto* panel = new QWidget;
  panel->setLayout(AsLayout(content));
  panel->layout()->setContentsMargins({});
  return panel;
}

namespace {

// A scroll area asks for no more than a part of the screen; this one asks for all its content.
class ScrolledPanel : public QScrollArea {
 public:
  QSize sizeHint() const override {
    // The frame takes its width on both sides, hence twice.
    const int frame = 2 * frameWidth();
    return widget()->sizeHint() + QSize(frame, frame);
  }
};

}  // namespace

QWidget* Scrolled(Item content) {
  auto* area = new ScrolledPanel;
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setAutoFillBackground(false);
  area->viewport()->setAutoFillBackground(false);
  QWidget* panel = Panel(content);
  panel->setAutoFillBackground(false);
  area->setWidget(panel);
  return area;
}

QSplitter* Panes(std::initializer_list<Item> panes) {
  auto* splitter = new QSplitter;
  splitter->setChildrenCollapsible(false);
  splitter->setHandleWidth(kSpacing);
  for (const Item& pane : panes) {
    // A splitter takes widgets only, so a pane that is a layout is put into a Panel.
    splitter->addWidget(pane.control ? pane.control : Panel(pane));
    splitter->setStretchFactor(splitter->count() - 1, pane.share);
  }
  return splitter;
}

QTabWidget* Tabs(std::initializer_list<Tab> tabs) {
  auto* book = new QTabWidget;
  for (const Tab& tab : tabs) {
    auto* page = new QWidget;
    page->setLayout(AsLayout(tab.content));
    book->addTab(page, ToQt(tab.title));
  }
  return book;
}

QLayout* AsLayout(const Item& item) {
  return item.layout ? item.layout : Line(QBoxLayout::TopToBottom, {item});
}

}  // namespace qv::ui
