// What the main window lets go of when the model is replaced: the explorer
// trees' items and the project's old units. They leave the trees and the
// project at once and are freed a slice at a time, so that the window never
// stops for as long as freeing a large model takes.
#pragma once

#include "base/qlInterface.h"

#include <QObject>

#include <chrono>
#include <vector>

class QTimer;
class TqlProject;
class QTreeWidget;
class QTreeWidgetItem;

class TqlModelDisposal : public QObject {
    Q_OBJECT
public:
    explicit TqlModelDisposal(QObject* Parent = nullptr);
    // Frees the items still waiting (the units go with the project).
    ~TqlModelDisposal() override;

    // Empties Tree; its items wait here. The trees point into the model, so
    // they are emptied before it goes, and their items are freed before any
    // of its units.
    void TakeItems(QTreeWidget* Tree);
    // Empties gqlProject's model; its units wait to be freed (a project that
    // cannot keep them frees them at once). They are that project's even
    // while another one stands in for it (the last check of a refactoring).
    void RetireModel();
    // Frees for about one slice (at least one item or unit); true when
    // nothing is left.
    bool FreeSlice();
    bool Busy() const;
    // The longest a slice frees before events are processed again (20 ms);
    // a slice of nothing frees one item or unit.
    void SetSlice(std::chrono::nanoseconds Value) { FSlice = Value; }
    // Frees what waits a slice at a time from the event loop, and then gives
    // the memory back to the system (what a new document no longer needs).
    void FreeWhenIdle();
    // Frees everything now, processing events between the slices; the
    // memory is kept for the analysis that follows.
    void FreeNow();

private:
    void IdleSlice();
    std::vector<QTreeWidgetItem*> FItems;
    // The project whose retired units wait; nil when none does.
    Ref<TqlProject> FProject;
    QTimer* FTimer;
    std::chrono::nanoseconds FSlice = std::chrono::milliseconds(20);
};
