#include "desktop/uqlModelDisposal.h"

#include "analysis/uqlProject.h"
#include "base/qlObjectPool.h"

#include <QApplication>
#include <QTimer>
#include <QTreeWidget>

namespace {

// An item freed with its children in one go: a few, none with children.
bool FewLeaves(const QTreeWidgetItem* Item)
{
    const int Count = Item->childCount();
    if (Count > 64)
        return false;
    for (int i = 0; i < Count; ++i)
        if (Item->child(i)->childCount() > 0)
            return false;
    return true;
}

}  // namespace

TqlModelDisposal::TqlModelDisposal(QObject* Parent) : QObject(Parent), FTimer(new QTimer(this))
{
    FTimer->setInterval(0);
    connect(FTimer, &QTimer::timeout, this, &TqlModelDisposal::IdleSlice);
}

TqlModelDisposal::~TqlModelDisposal()
{
    for (QTreeWidgetItem* Item : FItems)
        delete Item;
}

void TqlModelDisposal::TakeItems(QTreeWidget* Tree)
{
    // One removal of all of them: the tree tells its view once.
    const QList<QTreeWidgetItem*> Items = Tree->invisibleRootItem()->takeChildren();
    FItems.insert(FItems.end(), Items.begin(), Items.end());
}

void TqlModelDisposal::RetireModel()
{
    TqlProject* P = dynamic_cast<TqlProject*>(gqlProject.get());
    if (!P) {
        if (gqlProject)
            gqlProject->Clear();
        return;
    }
    P->RetireModel();
    if (P->RetiredUnitCount() > 0)
        FProject = Ref<TqlProject>(P);
}

bool TqlModelDisposal::FreeSlice()
{
    const auto Until = std::chrono::steady_clock::now() + FSlice;
    while (!FItems.empty()) {
        // An item's children are freed one by one too, unless they are a
        // few leaves: a group may hold thousands.
        QTreeWidgetItem* Item = FItems.back();
        FItems.pop_back();
        if (!FewLeaves(Item)) {
            const QList<QTreeWidgetItem*> Children = Item->takeChildren();
            FItems.insert(FItems.end(), Children.begin(), Children.end());
        }
        delete Item;
        if (std::chrono::steady_clock::now() >= Until)
            return false;
    }
    if (FProject && !FProject->FreeRetired(Until))
        return false;
    FProject = nullptr;
    return true;
}

bool TqlModelDisposal::Busy() const { return !FItems.empty() || FProject; }

void TqlModelDisposal::FreeWhenIdle()
{
    if (Busy())
        FTimer->start();
}

void TqlModelDisposal::FreeNow()
{
    FTimer->stop();
    while (!FreeSlice())
        QApplication::processEvents();
}

void TqlModelDisposal::IdleSlice()
{
    if (!FreeSlice())
        return;
    FTimer->stop();
    qlPoolGiveBack();
}
