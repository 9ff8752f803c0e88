#pragma once

namespace Framework
{
  class GameComponent;
  class GameSpace;
  class Generic;
  class Member;

  // The "engine" table of the scripts: spaces by name, objects and components
  // by space name and handle, reflected members, the editor's list of script
  // component names, the time of day, level changes, errors and quitting.
  namespace EngineLua
  {
    void Error(const char *text);
    void Quit();
    GameSpace *GetSpace(const char *name);
    // A taken name gets "[nametaken]" appended until it is free.
    GameSpace *CreateSpace(const char *name);
    // Queues the space for removal like GameSpace::Destroy, so its name can be
    // used again once the frame is over.
    void RemoveSpace(const char *name);
    void Wipe();
    // Null (nil in Lua) for a missing space, an object that does not resolve
    // or a type name that names no component.
    GameComponent *GetComponent(const char *space, unsigned int object, const char *type);
    void DestroyObject(const char *space, unsigned int object);
    // The value comes from argument 3 of the calling state and is read with
    // the member's own type; the member must belong to the object's type.
    void SetVariable(Generic *object, Member *member, int placeholder);
    // Pushes the value (nil when the member does not belong to the object).
    void GetVariable(Generic *object, Member *member);
    void SendComponentList(int count, int placeholder);
    const char *DateTime();
    void ChangeLevel(const char *name);
  }
}
