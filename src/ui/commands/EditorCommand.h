#pragma once

#include <QUndoCommand>

namespace dat {

// A step of the editor's undo stack. It knows when it no longer applies (its picture or
// its archive is gone), and then undo and redo pass over it.
class EditorCommand : public QUndoCommand {
public:
    using QUndoCommand::QUndoCommand;
    virtual bool stale() const = 0;
};

} // namespace dat
