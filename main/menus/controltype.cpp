// The control-type menu.
#include "main/menus/controltype.h"

#include "main/assets/text.h"
#include "main/game/bindscreen.h"
#include "main/game/config.h"
#include "main/game/controls.h"
#include "main/game/kconfig.h"
#include "main/menus/menu.h"
#include "platform/joy.h"

namespace {

constexpr int RADIO_COUNT = 3;
constexpr int ITEM_CUSTOMISE = 4;
constexpr int ITEM_SENSITIVITY = 6;
constexpr int ITEM_KEYBOARD = 8;
constexpr int ITEM_COUNT = 9;
const char* const Radio_texts[RADIO_COUNT] = {"KEYBOARD", "JOYSTICK", "MOUSE"};

// The item the menu opens on. Each result that is not negative replaces it, so the menu reopens on
// the item used last, also on a later visit.
int Last_result = 5;

// Only the first RADIO_COUNT items are looked at; with none of them set the answer is 0, the
// keyboard.
int selected_radio(const menu_item* items) {
  for (int i = 0; i < RADIO_COUNT; i++)
    if (items[i].value) return i;
  return 0;
}

// A radio stands for several control types; the pilot's own type stays as
// long as its radio is the one selected.
int type_of_selection(const menu_item* items) {
  const int radio = selected_radio(items);
  return radio == control_type_radio(Config_control_type) ? Config_control_type
                                                          : control_type_of_radio(radio);
}

}  // namespace

void control_type_menu_callback(int, menu_item* items, int*, int) {
  const int type = type_of_selection(items);
  // Without this return each call would load the binding tables again and could ask for
  // calibration although nothing had changed.
  if (type == Config_control_type) return;
  Config_control_type = type;
  if (type >= 1 && type <= 4) Joystick_calibration_pending = 1;
  kc_tables_load_settings();
}

void control_type_menu() {
  static char empty[] = "";
  for (;;) {
    // The items are built afresh on each pass, so the radios and the slider start from the values
    // the pass before stored.
    menu_item items[ITEM_COUNT] = {};
    for (int i = 0; i < RADIO_COUNT; i++) {
      items[i].type = MENU_ITEM_RADIO;
      items[i].text = const_cast<char*>(Radio_texts[i]);
    }
    // Exactly one radio starts set; type_of_selection reads it back after the menu.
    items[control_type_radio(Config_control_type)].value = 1;
    for (int i : {3, 5, 7}) {
      items[i].type = MENU_ITEM_TEXT;
      items[i].text = empty;
    }
    items[ITEM_CUSTOMISE].type = MENU_ITEM_CHOICE;
    items[ITEM_CUSTOMISE].text = const_cast<char*>(Game_text[TXT_CUSTOMISE_CONTROLS]);
    items[ITEM_SENSITIVITY].type = MENU_ITEM_SLIDER;
    items[ITEM_SENSITIVITY].text = const_cast<char*>(Game_text[TXT_JOYSTICK_SENSITIVITY]);
    items[ITEM_SENSITIVITY].min_value = 0;
    items[ITEM_SENSITIVITY].max_value = 16;
    items[ITEM_SENSITIVITY].value = Config_stick_sensitivity;
    items[ITEM_KEYBOARD].type = MENU_ITEM_CHOICE;
    items[ITEM_KEYBOARD].text = const_cast<char*>(Game_text[TXT_CUSTOMISE_KEYPAD]);
    const int r = menu_run_from_item(nullptr, Game_text[TXT_CONTROL_TYPE_TITLE], ITEM_COUNT, items,
                                     control_type_menu_callback, Last_result);
    // Both values are stored before the result is tested, so leaving with Escape keeps them too.
    Config_stick_sensitivity = static_cast<uint8_t>(items[ITEM_SENSITIVITY].value);
    Config_control_type = type_of_selection(items);
    if (r < 0) return;
    Last_result = r;
    if (r == ITEM_CUSTOMISE) {
      const int radio = selected_radio(items);
      controls_configure(radio, Radio_texts[radio]);
    } else if (r == ITEM_KEYBOARD) {
      // This item opens the keyboard bindings whichever radio is selected.
      controls_configure(0, "KEYBOARD");
    }
  }
}
