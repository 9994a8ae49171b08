/*
 * Tests the tree helpers (expand, collapse, path and check propagation) on a fixed QTreeWidget
 * built by Fixture, in the shape drawn above it. Each item shows its name in column 0, starts
 * collapsed and unchecked, and is indexed by that name, so tests can pick start items and read
 * back the set of expanded or checked items as sorted name lists.
 */
#include "support/widgets/TreeHelpers.h"

#include <QTest>
#include <QTreeWidget>

namespace {

// A ─ A1 ─ A1a
//   └ A2
// B
// C ─ C1
struct Fixture {
    QTreeWidget tree;
    QHash<QString, QTreeWidgetItem*> items;

    Fixture()
    {
        const auto add = [this](QTreeWidgetItem* pParent, const QString& strText) {
            // A null parent makes the item a top-level item of the tree.
            auto* pItem = pParent != nullptr ? new QTreeWidgetItem(pParent) : new QTreeWidgetItem(&tree);
            pItem->setText(0, strText);
            // Setting a check state gives every item a check box, so the check helpers have
            // something to change.
            pItem->setCheckState(0, Qt::Unchecked);
            items.insert(strText, pItem);
            return pItem;
        };
        QTreeWidgetItem* pA = add(nullptr, QStringLiteral("A"));
        add(add(pA, QStringLiteral("A1")), QStringLiteral("A1a"));
        add(pA, QStringLiteral("A2"));
        add(nullptr, QStringLiteral("B"));
        add(add(nullptr, QStringLiteral("C")), QStringLiteral("C1"));
    }

    // Returns the names of the items passing the test. The hash has no order, so the names are
    // sorted to make comparisons independent of it.
    QStringList Where(const std::function<bool(QTreeWidgetItem*)>& test) const
    {
        QStringList names;
        for (auto it = items.cbegin(); it != items.cend(); ++it)
            if (test(it.value()))
                names.append(it.key());
        names.sort();
        return names;
    }
    QStringList Expanded() const
    {
        return Where([](QTreeWidgetItem* p) { return p->isExpanded(); });
    }
    QStringList Checked() const
    {
        return Where([](QTreeWidgetItem* p) { return p->checkState(0) == Qt::Checked; });
    }
};

} // namespace

class TestTreeHelpers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void expandAll_data();
    void expandAll();
    void collapseAll();
    void expandItem();
    void itemPath();
    void checkDown();
    void checkUp();
};

void TestTreeHelpers::expandAll_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("expanded");
    // The invisible root covers the whole tree, and only items with children count as expanded: A,
    // A1 and C. From B, the helper covers B and the siblings after it, but only C has children. A2
    // is the last child of A and a leaf, so nothing expands.
    QTest::newRow("root marker") << "" << QStringList { "A", "A1", "C" };
    QTest::newRow("from B: B and its following siblings") << "B" << QStringList { "C" };
    QTest::newRow("from A2: no children there") << "A2" << QStringList();
}

void TestTreeHelpers::expandAll()
{
    QFETCH(QString, start);
    QFETCH(QStringList, expanded);
    Fixture f;
    // An empty start name selects the invisible root item.
    ExpandTreeAll(&f.tree, start.isEmpty() ? f.tree.invisibleRootItem() : f.items.value(start));
    QCOMPARE(f.Expanded(), expanded);
}

void TestTreeHelpers::collapseAll()
{
    Fixture f;
    ExpandTreeAll(&f.tree, f.tree.invisibleRootItem());
    // Collapsing from C touches only C (no siblings follow it), so A and A1 stay expanded; the
    // null call at the end must simply return.
    CollapseTreeAll(&f.tree, f.items.value(QStringLiteral("C")));
    QCOMPARE(f.Expanded(), (QStringList { "A", "A1" }));
    CollapseTreeAll(&f.tree, f.tree.invisibleRootItem());
    QCOMPARE(f.Expanded(), QStringList());
    CollapseTreeAll(nullptr, nullptr);
}

void TestTreeHelpers::expandItem()
{
    Fixture f;
    // Neither the root item, a null item nor the leaf B expands anything; expanding A1 leaves its
    // parent A collapsed.
    ExpandTreeItem(&f.tree, f.tree.invisibleRootItem());
    ExpandTreeItem(&f.tree, nullptr);
    ExpandTreeItem(&f.tree, f.items.value(QStringLiteral("B")));
    QCOMPARE(f.Expanded(), QStringList());
    ExpandTreeItem(&f.tree, f.items.value(QStringLiteral("A1")));
    QCOMPARE(f.Expanded(), QStringList { "A1" });
}

void TestTreeHelpers::itemPath()
{
    Fixture f;
    // The path joins item texts with '/' from the top level down to the item; without a tree the
    // result is an empty string.
    QCOMPARE(GetTreeItemPath(&f.tree, f.items.value(QStringLiteral("A1a"))), QStringLiteral("A/A1/A1a"));
    QCOMPARE(GetTreeItemPath(&f.tree, f.items.value(QStringLiteral("B"))), QStringLiteral("B"));
    QCOMPARE(GetTreeItemPath(nullptr, f.items.value(QStringLiteral("B"))), QString());
}

void TestTreeHelpers::checkDown()
{
    Fixture f;
    QStringList order;
    connect(&f.tree, &QTreeWidget::itemChanged, this,
            [&order](QTreeWidgetItem* pItem) { order.append(pItem->text(0)); });
    SetTreeCheckDown(&f.tree, f.items.value(QStringLiteral("A")), true);
    QCOMPARE(f.Checked(), (QStringList { "A", "A1", "A1a", "A2" }));
    QCOMPARE(order, (QStringList { "A1a", "A1", "A2", "A" })); // deepest first, the item last
    // Unchecking from A1 clears A1 and A1a but leaves its parent A and sibling A2 checked, since
    // checking down never touches ancestors.
    SetTreeCheckDown(&f.tree, f.items.value(QStringLiteral("A1")), false);
    QCOMPARE(f.Checked(), (QStringList { "A", "A2" }));
}

void TestTreeHelpers::checkUp()
{
    Fixture f;
    // Checking up from A1a checks it and its ancestors A1 and A, leaving the sibling A2 alone;
    // unchecking up from A1 then clears A1 and A but keeps its child A1a.
    SetTreeCheckUp(&f.tree, f.items.value(QStringLiteral("A1a")), true);
    QCOMPARE(f.Checked(), (QStringList { "A", "A1", "A1a" }));
    SetTreeCheckUp(&f.tree, f.items.value(QStringLiteral("A1")), false);
    QCOMPARE(f.Checked(), QStringList { "A1a" });
}

QTEST_MAIN(TestTreeHelpers)
#include "tst_treehelpers.moc"
