#pragma once

// Stands beside NotificationManager; it has no members and nothing uses it.
class EventScheduler
{
};
