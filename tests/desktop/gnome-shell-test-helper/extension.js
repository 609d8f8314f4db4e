/* For Orvane's desktop tests only: on the session bus as "com.marrowfen.OrvaneTest.Shell", it
 * tells where the AppIndicator extension shows an item in the top bar, and clicks with a virtual
 * pointer device (through Mutter's own input path, as a mouse would). */
const { Clutter, Gio, GLib } = imports.gi;
const Main = imports.ui.main;

const iface = `
<node>
  <interface name="com.marrowfen.OrvaneTest.Shell">
    <!-- The item's rectangle in the top bar once it is ready to be clicked, else an empty one. -->
    <method name="ItemRect">
      <arg type="s" direction="in" name="id"/>
      <arg type="(iiii)" direction="out" name="rect"/>
    </method>
    <method name="Click">
      <arg type="i" direction="in" name="x"/>
      <arg type="i" direction="in" name="y"/>
      <arg type="i" direction="in" name="button"/>
      <arg type="i" direction="in" name="count"/>
    </method>
    <method name="MoveTo">
      <arg type="i" direction="in" name="x"/>
      <arg type="i" direction="in" name="y"/>
    </method>
    <!-- The rectangle of the row with that label in the item's open menu once it takes clicks,
         else an empty one. -->
    <method name="MenuRowRect">
      <arg type="s" direction="in" name="id"/>
      <arg type="s" direction="in" name="label"/>
      <arg type="(iiii)" direction="out" name="rect"/>
    </method>
    <method name="PanelRect">
      <arg type="(iiii)" direction="out" name="rect"/>
    </method>
  </interface>
</node>`;

class Helper {
    constructor() {
        this._pointer = null;
    }

    _device() {
        if (!this._pointer) {
            const seat = Clutter.get_default_backend().get_default_seat();
            this._pointer = seat.create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE);
        }
        return this._pointer;
    }

    ItemRect(id) {
        // The shell takes no input until its start-up animation is over.
        if (Main.layoutManager._startingUp)
            return [0, 0, 0, 0];
        for (const actor of Object.values(Main.panel.statusArea)) {
            // Once it is ready to be clicked: its D-Bus proxy set up and its menu read.
            if (actor._indicator && actor._indicator.id === id && actor.visible && actor._indicator.isReady &&
                actor.menu && actor.menu.numMenuItems > 0) {
                const [x, y] = actor.get_transformed_position();
                const [w, h] = actor.get_transformed_size();
                return [Math.round(x), Math.round(y), Math.round(w), Math.round(h)];
            }
        }
        return [0, 0, 0, 0];
    }

    MenuRowRect(id, label) {
        for (const actor of Object.values(Main.panel.statusArea)) {
            if (!actor._indicator || actor._indicator.id !== id || !actor.menu || !actor.menu.isOpen)
                continue;
            // The menu ignores clicks until it has slid in.
            const box = actor.menu._boxPointer;
            if (box && (box._muteInput || box.opacity !== 255 || box.translation_x !== 0 || box.translation_y !== 0))
                return [0, 0, 0, 0];
            for (const row of actor.menu._getMenuItems()) {
                if (row.label && row.label.text === label && row.mapped && row.reactive) {
                    const [x, y] = row.get_transformed_position();
                    const [w, h] = row.get_transformed_size();
                    return [Math.round(x), Math.round(y), Math.round(w), Math.round(h)];
                }
            }
        }
        return [0, 0, 0, 0];
    }

    PanelRect() {
        const [x, y] = Main.panel.get_transformed_position();
        const [w, h] = Main.panel.get_transformed_size();
        return [Math.round(x), Math.round(y), Math.round(w), Math.round(h)];
    }

    MoveTo(x, y) {
        this._device().notify_absolute_motion(GLib.get_monotonic_time(), x, y);
    }

    Click(x, y, button, count) {
        const pointer = this._device();
        pointer.notify_absolute_motion(GLib.get_monotonic_time(), x, y);
        for (let i = 0; i < count; ++i) {
            pointer.notify_button(GLib.get_monotonic_time(), button, Clutter.ButtonState.PRESSED);
            pointer.notify_button(GLib.get_monotonic_time(), button, Clutter.ButtonState.RELEASED);
        }
    }
}

class Extension {
    enable() {
        this._helper = new Helper();
        this._helper._device(); // made early: a new device's first events could come before the seat has it
        this._object = Gio.DBusExportedObject.wrapJSObject(iface, this._helper);
        this._object.export(Gio.DBus.session, '/com/marrowfen/OrvaneTest/Shell');
        this._name = Gio.bus_own_name(Gio.BusType.SESSION, 'com.marrowfen.OrvaneTest.Shell',
            Gio.BusNameOwnerFlags.NONE, null, null, null);
    }

    disable() {
        Gio.bus_unown_name(this._name);
        this._object.unexport();
        this._helper = null;
    }
}

function init() {
    return new Extension();
}
