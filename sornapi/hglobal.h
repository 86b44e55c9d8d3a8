// HGlobal: runs command strings of the host's scripting language from plug-in code, and reaches the
// scene's active selection and deletes objects.
//
// Every call is recorded in the host's record (hrecorder.h). displayEnabled echoes the command text to
// the host's output; the stand-in has no undo, so undoEnabled is only recorded. The result is converted
// to the kind asked for by HValue's rules (hvalue.h): text from anything, numbers only from numbers.
// A failed command, or a result that does not convert, gives a failure (or the command's not-found)
// status and an empty result: no elements, 0 or 0.0. A command that runs out of memory throws
// std::bad_alloc, as other host calls do.
// deleteNode deletes a scene node (as the delete command does) or throws away a dynamic attribute that
// no node holds; anything else fails.
#pragma once

#include "sornapi/hobject.h"

#include "sornapi/hstatus.h"
#include "sornapi/hstring.h"

class HSelectionList;

class HGlobal
{
public:
    static HStatus executeCommand(const HString& command, bool displayEnabled = false,
                                  bool undoEnabled = false);
    static HStatus executeCommand(const HString& command, HStringArray& result, bool displayEnabled = false,
                                  bool undoEnabled = false);
    static HStatus executeCommand(const HString& command, int& result, bool displayEnabled = false,
                                  bool undoEnabled = false);
    static HStatus executeCommand(const HString& command, double& result, bool displayEnabled = false,
                                  bool undoEnabled = false);
    static HStatus executeCommand(const HString& command, HIntArray& result, bool displayEnabled = false,
                                  bool undoEnabled = false);
    static HStatus executeCommand(const HString& command, HDoubleArray& result, bool displayEnabled = false,
                                  bool undoEnabled = false);

    static HStatus getActiveSelectionList(HSelectionList& list);
    // The sets that hold an item of the list: a set holds a hierarchy item when one of its members has
    // the item's path (with any component or none), a node when one of its members is that node. The
    // sets come in the order they were made. A shading group holding a transform as a whole holds the
    // mesh and surface shapes under it, on that path, too: those come after the shape's own sets.
    static HStatus getAssociatedSets(const HSelectionList& list, HObjectArray& sets);
    static HStatus setActiveSelectionList(const HSelectionList& list);
    static HStatus deleteNode(const HObject& object);
};
