#pragma once

namespace Framework
{
  class GameObject;
  struct MetricsData;

  // The ids a message can carry; there is no id 0 or 8.
  enum EMessageId
  {
    MSG_GRAPHICS_READY = 1,
    MSG_WORLD_DRAWN = 2,
    MSG_DRAW_INTERFACE = 3,
    MSG_AFTER_DRAW = 4,
    MSG_WINDOW_RESIZED = 5,
    MSG_WINDOW_DEACTIVATED = 6,
    MSG_WINDOW_ACTIVATED = 7,
    MSG_METRICS = 9,
    MSG_ENGINE_STARTED = 10,
    MSG_OBJECT_SELECTED = 11,
  };

  // A broadcast event: built on the sender's stack and handed to every system in turn.
  class Message
  {
  public:
    explicit Message(int id) : m_id(id) {}
    virtual ~Message() = default;

    int m_id;
  };

  class ResizeMessage : public Message
  {
  public:
    ResizeMessage(float width, float height) : Message(MSG_WINDOW_RESIZED), m_width(width), m_height(height) {}

    float m_width;
    float m_height;
  };

  class ObjectSelectedMessage : public Message
  {
  public:
    explicit ObjectSelectedMessage(GameObject *object) : Message(MSG_OBJECT_SELECTED), m_object(object) {}

    GameObject *m_object;
  };

  class MetricsMessage : public Message
  {
  public:
    explicit MetricsMessage(MetricsData *data) : Message(MSG_METRICS), m_data(data) {}

    MetricsData *m_data;
  };
}
