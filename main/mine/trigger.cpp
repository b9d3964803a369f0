// Triggers: the table and the reactor's list.
#include "main/mine/trigger.h"

trigger Trigger_table[MAX_TRIGGERS];
int Num_triggers;
reactor_trigger_list Reactor_triggers;
