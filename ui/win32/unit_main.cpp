#include "unit_main.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

#include "default_button.h"
#include "layout.h"
#include "panel.h"
#include "platform_places.h"
#include "unit_main_design.h"
#include "win32_text.h"

namespace {

constexpr wchar_t FormClassName[] = L"TForm1";
constexpr DWORD WindowStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD WindowExStyle = WS_EX_CONTROLPARENT;
// The subclass of the drop-down boxes (for the wheel).
constexpr UINT_PTR BoxSubclassId = 1;

// The wheel turns a drop-down box only when the box has the focus; over a box without it the wheel goes to
// the window (which ignores it), as it would where the box was not.
LRESULT CALLBACK BoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message == WM_MOUSEWHEEL) {
        const HWND focus = GetFocus();
        if (focus != hwnd && !IsChild(hwnd, focus)) {
            return SendMessageW(GetAncestor(hwnd, GA_ROOT), message, wParam, lParam);
        }
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

void RegisterClasses(HINSTANCE instance, WNDPROC formProc) {
    static const bool registered = [instance, formProc] {
        WNDCLASSEXW form{};
        form.cbSize = sizeof form;
        form.lpfnWndProc = formProc;
        form.hInstance = instance;
        form.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
        form.hIconSm =
            static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                          GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
        form.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
        form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        form.lpszClassName = FormClassName;
        return RegisterClassExW(&form) != 0 && RegisterPanelClass(instance);
    }();
    if (!registered) {
        throw std::runtime_error("Unable to register the window classes");
    }
}

const wchar_t* ClassName(TDesignKind kind) {
    switch (kind) {
    case TDesignKind::Panel:
        return PanelClassName;
    case TDesignKind::Pane:
        return L"EDIT";
    case TDesignKind::Label:
        return L"STATIC";
    case TDesignKind::Box:
        return L"COMBOBOX";
    case TDesignKind::CheckBox:
    case TDesignKind::GroupBox:
    case TDesignKind::RadioButton:
    case TDesignKind::PushButton:
        return L"BUTTON";
    case TDesignKind::ProgressBar:
        return PROGRESS_CLASSW;
    }
    throw std::logic_error("a control kind without a class");
}

DWORD Style(const TDesignedControl& row, bool firstOfGroup) {
    DWORD style = WS_CHILD | (row.Visible ? WS_VISIBLE : 0) | (row.Enabled ? 0 : WS_DISABLED);
    switch (row.Kind) {
    case TDesignKind::Panel:
        // Not clipping its children: a panel paints the background that group boxes leave to their parent.
        return style;
    case TDesignKind::Pane:
        // The program pane scrolls both ways and does not wrap; the message pane wraps, without scroll bars.
        // Enter starts a new line in either: they are editable text.
        return style | WS_TABSTOP | WS_GROUP | ES_MULTILINE | ES_WANTRETURN | ES_NOHIDESEL | ES_AUTOVSCROLL |
               (row.HorizontalScrollBar ? ES_AUTOHSCROLL | WS_HSCROLL : 0) |
               (row.VerticalScrollBar ? WS_VSCROLL : 0);
    case TDesignKind::Label:
        return style | WS_GROUP | SS_LEFT | SS_NOPREFIX;
    case TDesignKind::Box:
        return style | WS_TABSTOP | WS_GROUP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL;
    case TDesignKind::CheckBox:
        return style | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX;
    case TDesignKind::GroupBox:
        return style | WS_GROUP | BS_GROUPBOX;
    case TDesignKind::RadioButton:
        return style | (firstOfGroup ? WS_GROUP : 0) | BS_AUTORADIOBUTTON;
    case TDesignKind::PushButton:
        return style | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON | BS_NOTIFY;
    case TDesignKind::ProgressBar:
        return style;
    }
    throw std::logic_error("a control kind without a style");
}

// The rows with this parent, in the order they are created: those that are no tab stops first, the others
// by tab order (which is the order the dialog keys follow).
std::vector<size_t> ChildRows(std::string_view parentName) {
    const auto controls = DesignedControls();
    std::vector<size_t> rows;
    for (size_t row = 0; row != controls.size(); ++row) {
        if (controls[row].Parent == parentName) {
            rows.push_back(row);
        }
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [&](size_t a, size_t b) { return controls[a].TabOrder < controls[b].TabOrder; });
    return rows;
}

// The screen's work area holding the designed place, for moving the window in where the screen is small.
RECT WorkArea(POINT place) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromPoint(place, MONITOR_DEFAULTTONEAREST), &monitor)) {
        return monitor.rcWork;
    }
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return area;
}

// The program's own file name, for the error box's caption.
std::string ExecutableFileName() {
    return FileNameOf(ExecutablePath());
}

} // namespace

TForm1::TErrorDisplay TForm1::ErrorDisplay = &TForm1::ShowMessageBox;

void TForm1::ShowMessageBox(HWND owner, const std::wstring& caption, const std::wstring& text) {
    MessageBoxW(owner, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
}

TForm1::TForm1(std::string settingsPath) : logic_(*this, ExecutableFileName(), std::move(settingsPath)) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    RegisterClasses(instance, &TForm1::WindowProc);

    // The design is in pixels at 96 dots per inch; the program declares itself aware of the system's
    // resolution, so everything is scaled to it here.
    if (HDC screen = GetDC(nullptr)) {
        dpi_ = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
    }
    for (TDesignFont font :
         {TDesignFont::Window, TDesignFont::WindowBold, TDesignFont::Pane, TDesignFont::BoxBold}) {
        const TDesignedFontFace face = DesignedFontFace(font);
        fonts_.push_back(CreateFontW(Scale(face.Height), 0, 0, 0, face.Bold ? FW_BOLD : FW_NORMAL, FALSE,
                                     FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                     DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                     WideFromLatin1(face.Face).c_str()));
    }

    // The designed place and size. Where the work area of the screen the window opens on cannot hold them,
    // the window is moved into it and made smaller, down to its minimum size (the program pane gives up the
    // height, see LayOut).
    const SIZE least = MinimumWindowSize(WindowStyle, WindowExStyle, dpi_);
    POINT place{Scale(DesignedWindow.Left), Scale(DesignedWindow.Top)};
    const RECT area = WorkArea(place);
    const int width =
        std::max<int>(least.cx, std::min<int>(Scale(DesignedWindow.Width), area.right - area.left));
    const int height =
        std::max<int>(least.cy, std::min<int>(Scale(DesignedWindow.Height), area.bottom - area.top));
    place.x = std::max<LONG>(area.left, std::min<LONG>(place.x, area.right - width));
    place.y = std::max<LONG>(area.top, std::min<LONG>(place.y, area.bottom - height));

    const auto controls = DesignedControls();
    controls_.assign(controls.size(), nullptr);
    radioChecked_.assign(controls.size(), false);
    ownEnabled_.assign(controls.size(), true);
    hwnd_ = CreateWindowExW(WindowExStyle, FormClassName, WideFromLatin1(DesignedWindow.Caption).c_str(),
                            WindowStyle, place.x, place.y, width, height, nullptr, nullptr, instance, this);
    if (!hwnd_) {
        throw std::runtime_error("Unable to create the window");
    }
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_[0]), FALSE);
    CreateControls("", hwnd_, 0, 0);
    LayOut();
    logic_.Created();
}

TForm1::~TForm1() {
    destroying_ = true;
    if (hwnd_) {
        DestroyWindow(hwnd_);
    }
    for (HFONT font : fonts_) {
        DeleteObject(font);
    }
}

int TForm1::Scale(int pixels) const {
    return ScaleToDpi(pixels, dpi_);
}

// Children are made in tab order, so the dialog keys follow it; a group box's radio buttons follow it at
// once, as its siblings, placed within it.
void TForm1::CreateControls(std::string_view parentName, HWND parent, int offsetLeft, int offsetTop) {
    const auto controls = DesignedControls();
    for (size_t row : ChildRows(parentName)) {
        const TDesignedControl& design = controls[row];
        const HWND control = CreateControl(row, parent, offsetLeft + design.Left, offsetTop + design.Top);
        if (design.Kind == TDesignKind::Panel) {
            CreateControls(design.Name, control, 0, 0);
        } else if (design.Kind == TDesignKind::GroupBox) {
            CreateControls(design.Name, parent, offsetLeft + design.Left, offsetTop + design.Top);
        }
    }
}

HWND TForm1::CreateControl(size_t row, HWND parent, int left, int top) {
    const TDesignedControl& design = DesignedControls()[row];
    const bool firstOfGroup = design.Kind == TDesignKind::RadioButton && RadioGroup(row).front() == row;
    // A drop-down box's height is that of the box with its list open; the closed box is sized below.
    const int listHeight =
        design.Kind == TDesignKind::Box
            ? design.ItemHeight * static_cast<int>(std::min<size_t>(design.Presets.size(), 12)) + 4
            : 0;
    const DWORD exStyle = design.Kind == TDesignKind::Pane    ? WS_EX_CLIENTEDGE
                          : design.Kind == TDesignKind::Panel ? WS_EX_CONTROLPARENT
                                                              : 0;
    const HWND control = CreateWindowExW(
        exStyle, ClassName(design.Kind), WideFromLatin1(design.Caption).c_str(), Style(design, firstOfGroup),
        Scale(left), Scale(top), Scale(design.Width), Scale(design.Height + listHeight), parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(DesignedControlId(row))), GetModuleHandleW(nullptr),
        nullptr);
    if (!control) {
        throw std::runtime_error("Unable to create the control " + std::string(design.Name));
    }
    controls_[row] = control;
    ownEnabled_[row] = design.Enabled;
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_[static_cast<size_t>(design.Font)]),
                 FALSE);

    switch (design.Kind) {
    case TDesignKind::Panel:
        SetPanelBevel(control, design.Bevel != TDesignBevel::None);
        break;
    case TDesignKind::Pane:
        // A 65,535-block program is about 13 MB: far beyond an edit control's usual limit.
        SendMessageW(control, EM_SETLIMITTEXT, 0x7FFFFFFE, 0);
        if (design.Control == TControl::Memo1) {
            programPane_.Attach(control);
        }
        break;
    case TDesignKind::Box: {
        for (std::string_view preset : design.Presets) {
            SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideFromLatin1(preset).c_str()));
        }
        SendMessageW(control, CB_SETITEMHEIGHT, 0, Scale(design.ItemHeight));
        // The closed box is its selection field and a frame around it: size the field so the whole is as
        // high as designed.
        for (int attempt = 0; attempt != 3; ++attempt) {
            RECT rect;
            GetWindowRect(control, &rect);
            const int excess = (rect.bottom - rect.top) - Scale(design.Height);
            if (excess == 0) {
                break;
            }
            const auto field =
                static_cast<int>(SendMessageW(control, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
            SendMessageW(control, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field - excess);
        }
        SetWindowTextW(control, WideFromLatin1(design.Caption).c_str());
        SetWindowSubclass(control, BoxProc, BoxSubclassId, 0);
        break;
    }
    case TDesignKind::CheckBox:
        SendMessageW(control, BM_SETCHECK, design.Checked ? BST_CHECKED : BST_UNCHECKED, 0);
        break;
    case TDesignKind::RadioButton:
        SendMessageW(control, BM_SETCHECK, design.Checked ? BST_CHECKED : BST_UNCHECKED, 0);
        radioChecked_[row] = design.Checked;
        ApplyEnabled(row);
        if (RadioGroup(row).back() == row) {
            SetRadioTabStops(row);
        }
        break;
    case TDesignKind::ProgressBar:
        SendMessageW(control, PBM_SETRANGE32, 0, 1);
        break;
    default:
        break;
    }
    return control;
}

// The window's own children in their places (layout.h); the program pane places itself.
void TForm1::LayOut() {
    if (!hwnd_) {
        return;
    }
    RECT client;
    GetClientRect(hwnd_, &client);
    const auto controls = DesignedControls();
    HDWP positions = BeginDeferWindowPos(static_cast<int>(controls.size()));
    for (const auto& [row, place] : DesignedLayout(client, dpi_)) {
        if (controls[row].Control == TControl::Memo1) {
            programPane_.Place(positions, place);
        } else if (positions) {
            positions = DeferWindowPos(positions, controls_[row], nullptr, place.left, place.top,
                                       place.right - place.left, place.bottom - place.top,
                                       SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    if (positions) {
        EndDeferWindowPos(positions);
    }
}

std::vector<size_t> TForm1::RadioGroup(size_t row) const {
    const auto controls = DesignedControls();
    std::vector<size_t> group;
    for (size_t other : ChildRows(controls[row].Parent)) {
        if (controls[other].Kind == TDesignKind::RadioButton) {
            group.push_back(other);
        }
    }
    return group;
}

void TForm1::SetRadioTabStops(size_t row) {
    const std::vector<size_t> group = RadioGroup(row);
    const auto checked = std::find_if(group.begin(), group.end(), [this](size_t other) {
        return controls_[other] && SendMessageW(controls_[other], BM_GETCHECK, 0, 0) == BST_CHECKED;
    });
    const size_t tabStop = checked != group.end() ? *checked : group.front();
    for (size_t other : group) {
        if (const HWND control = controls_[other]) {
            const LONG_PTR style = GetWindowLongPtrW(control, GWL_STYLE);
            SetWindowLongPtrW(control, GWL_STYLE,
                              other == tabStop ? style | WS_TABSTOP : style & ~WS_TABSTOP);
        }
    }
}

// A click, or an arrow key that moved into the group, checked a radio button (the button has cleared the
// others of its group itself). The logic hears of it only when the button went from clear to checked.
void TForm1::RadioClicked(size_t row) {
    const bool wasChecked = radioChecked_[row];
    for (size_t other : RadioGroup(row)) {
        radioChecked_[other] = SendMessageW(controls_[other], BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    SetRadioTabStops(row);
    if (radioChecked_[row] && !wasChecked) {
        if (const auto control = DesignedControls()[row].Control) {
            logic_.RadioButtonChecked(*control);
        }
    }
}

LRESULT CALLBACK TForm1::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        form->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!form) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return form->HandleMessage(message, wParam, lParam);
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND hwnd = hwnd_;
    if (LRESULT result = 0; focus_.HandleMessage(hwnd, message, wParam, lParam, result)) {
        return result;
    }
    if (clipboard_.HandleMessage(hwnd, message, wParam)) {
        return 0;
    }
    switch (message) {
    case WM_SIZE:
        LayOut();
        return 0;
    case WM_SHOWWINDOW:
        if (wParam) {
            logic_.Shown();
        }
        break;
    case WM_COMMAND:
        Command(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_GETMINMAXINFO: {
        const SIZE least = MinimumWindowSize(WindowStyle, WindowExStyle, dpi_);
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {least.cx, least.cy};
        return 0;
    }
    case WM_MOUSEWHEEL:
        return 0; // a wheel the drop-down boxes turned away
    case WM_CLOSE:
        // Alt+F4, the frame's close button, the Close button and Close() all arrive here.
        if (logic_.CloseQuery()) {
            DestroyWindow(hwnd);
        }
        return 0;
    case WM_QUERYENDSESSION:
        // The session is ending: a close like any other. The settings are saved now and the program ends,
        // also if the session's end is called off later. During a run the window closes once the run has
        // stopped after its block, which the logic has asked for; the session may end meanwhile.
        if (logic_.CloseQuery()) {
            DestroyWindow(hwnd);
        }
        return TRUE;
    case WM_ENDSESSION:
        return 0; // the settings were saved at WM_QUERYENDSESSION
    case WM_DESTROY:
        if (!destroying_) {
            PostQuitMessage(0);
        }
        return 0;
    case WM_NCDESTROY:
        hwnd_ = nullptr;
        std::fill(controls_.begin(), controls_.end(), nullptr);
        break;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void TForm1::Command(int id, int code, HWND control) {
    const auto controls = DesignedControls();
    if (id < FirstControlId || static_cast<size_t>(id - FirstControlId) >= controls.size()) {
        return; // IDOK and IDCANCEL from Enter and Escape outside a push button: nothing to press
    }
    const size_t row = static_cast<size_t>(id - FirstControlId);
    const TDesignedControl& design = controls[row];
    if (control && control != controls_[row]) {
        return;
    }
    switch (design.Kind) {
    case TDesignKind::PushButton:
        if (code == BN_CLICKED && design.Control) {
            logic_.ButtonClicked(*design.Control);
        } else if (code == BN_SETFOCUS || code == BN_KILLFOCUS) {
            ShowDefaultButton(PushButtons());
        }
        break;
    case TDesignKind::RadioButton:
        if (code == BN_CLICKED) {
            RadioClicked(row);
        }
        break;
    case TDesignKind::Pane:
        if (code == EN_CHANGE && !fromView_ && !programPane_.Writing() && design.Control == TControl::Memo1) {
            programPane_.ChangedByUser();
            logic_.ProgramPaneEdited();
        }
        break;
    default:
        break;
    }
}

std::array<HWND, 3> TForm1::PushButtons() const {
    if (!hwnd_) {
        return {};
    }
    return {ControlHandle(TControl::GoButton), ControlHandle(TControl::CloseButton),
            ControlHandle(TControl::CancelButton)};
}

HWND TForm1::FocusedControl() const {
    return focus_.Focused(hwnd_);
}

void TForm1::FocusControl(HWND control) {
    focus_.Focus(hwnd_, control);
}

// ---- The program's life ----

void TForm1::Show(int showCommand) {
    ShowWindow(hwnd_, showCommand);
    UpdateWindow(hwnd_);
}

void TForm1::DispatchOne(MSG& message) {
    if (PressedByEnter(message, PushButtons())) {
        ShowDefaultButton(PushButtons());
        return;
    }
    if (!hwnd_ || !IsDialogMessageW(hwnd_, &message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (hwnd_) {
        ShowDefaultButton(PushButtons());
    }
}

int TForm1::Run() {
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        DispatchOne(message);
    }
    return static_cast<int>(message.wParam);
}

HWND TForm1::ControlHandle(std::string_view name) const {
    const TDesignedControl* row = FindDesignedControl(name);
    return row ? controls_[DesignedRow(*row)] : nullptr;
}

HWND TForm1::ControlHandle(TControl control) const {
    return controls_[DesignedRow(DesignedControl(control))];
}

// ---- TFormView ----

std::string TForm1::Text(TControl box) const {
    const HWND control = ControlHandle(box);
    std::wstring text(static_cast<size_t>(std::max(GetWindowTextLengthW(control), 0)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return Latin1FromWide(text);
}

void TForm1::SetText(TControl box, std::string_view text) {
    const bool writing = std::exchange(fromView_, true);
    SetWindowTextW(ControlHandle(box), WideFromLatin1(text).c_str());
    fromView_ = writing;
}

bool TForm1::Checked(TControl button) const {
    return SendMessageW(ControlHandle(button), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// Exactly this button changes: an automatic radio button would also clear the others of its group, so it
// takes its check mark as a plain radio button. BM_SETCHECK sends no notification.
void TForm1::SetChecked(TControl button, bool checked) {
    const size_t row = DesignedRow(DesignedControl(button));
    const HWND control = controls_[row];
    const bool radio = DesignedControls()[row].Kind == TDesignKind::RadioButton;
    const LONG_PTR style = GetWindowLongPtrW(control, GWL_STYLE);
    if (radio) {
        SetWindowLongPtrW(control, GWL_STYLE, (style & ~LONG_PTR{BS_TYPEMASK}) | BS_RADIOBUTTON);
    }
    SendMessageW(control, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    if (radio) {
        SetWindowLongPtrW(control, GWL_STYLE,
                          (GetWindowLongPtrW(control, GWL_STYLE) & ~LONG_PTR{BS_TYPEMASK}) |
                              (style & BS_TYPEMASK));
        radioChecked_[row] = checked;
        SetRadioTabStops(row);
    }
}

bool TForm1::Enabled(TControl control) const {
    return ownEnabled_[DesignedRow(DesignedControl(control))];
}

void TForm1::SetEnabled(TControl control, bool enabled) {
    const size_t row = DesignedRow(DesignedControl(control));
    ownEnabled_[row] = enabled;
    ApplyEnabled(row);
    if (DesignedControls()[row].Kind == TDesignKind::GroupBox) {
        const auto controls = DesignedControls();
        for (size_t other = 0; other != controls.size(); ++other) {
            if (controls[other].Parent == controls[row].Name) {
                ApplyEnabled(other);
            }
        }
    }
}

// A control that loses its enabled state while it has the focus hands the focus on to the next control in
// the tab order; never to Close, which would then take an Enter meant for something else (Cancel instead).
void TForm1::ApplyEnabled(size_t row) {
    const TDesignedControl& design = DesignedControls()[row];
    bool enabled = ownEnabled_[row];
    if (const TDesignedControl* group = FindDesignedControl(design.Parent);
        group && group->Kind == TDesignKind::GroupBox) {
        enabled = enabled && ownEnabled_[DesignedRow(*group)];
    }
    const HWND handle = controls_[row];
    if (!handle) {
        return;
    }
    if (!enabled && hwnd_) {
        const HWND focus = FocusedControl();
        if (focus && (focus == handle || IsChild(handle, focus))) {
            HWND next = GetNextDlgTabItem(hwnd_, handle, FALSE);
            if (!next || next == ControlHandle(TControl::CloseButton) || next == handle) {
                next = ControlHandle(TControl::CancelButton);
            }
            FocusControl(next);
        }
    }
    EnableWindow(handle, enabled);
}

bool TForm1::HasFocus(TControl control) const {
    const HWND focus = FocusedControl();
    const HWND handle = ControlHandle(control);
    return focus && (focus == handle || IsChild(handle, focus));
}

void TForm1::SetFocus(TControl control) {
    FocusControl(ControlHandle(control));
}

void TForm1::AppendToPane(TControl pane, std::string_view text) {
    if (pane == TControl::Memo1) {
        programPane_.Append(text);
    } else {
        InsertAtEnd(ControlHandle(pane), text);
    }
}

// Appended at the end, outside the undo history (the edit control keeps none for EM_REPLACESEL with FALSE).
void TForm1::InsertAtEnd(HWND control, std::string_view text) {
    const bool writing = std::exchange(fromView_, true);
    const int length = GetWindowTextLengthW(control);
    SendMessageW(control, EM_SETSEL, static_cast<WPARAM>(length), length);
    SendMessageW(control, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(WideFromLatin1(text).c_str()));
    fromView_ = writing;
}

void TForm1::ClearPane(TControl pane) {
    if (pane == TControl::Memo1) {
        programPane_.Clear();
        return;
    }
    const bool writing = std::exchange(fromView_, true);
    SetWindowTextW(ControlHandle(pane), L"");
    fromView_ = writing;
}

// The edit control keeps CR LF line ends itself, so its text is the pane's text as it stands.
std::string TForm1::PaneText(TControl pane) const {
    if (pane == TControl::Memo1) {
        return programPane_.Text();
    }
    const HWND control = ControlHandle(pane);
    std::wstring text(static_cast<size_t>(std::max(GetWindowTextLengthW(control), 0)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return Latin1FromWide(text);
}

void TForm1::ExpectPaneText(TControl pane, size_t bytes) {
    if (pane == TControl::Memo1) {
        programPane_.Expect(bytes);
    }
}

// A program pane that had the focus when it was held takes it back at the release, unless the user has put
// it somewhere meanwhile.
void TForm1::HoldPaneRedraw(TControl pane, bool held) {
    const HWND control = ControlHandle(pane);
    if (pane == TControl::Memo1) {
        if (held) {
            paneHadFocus_ = HasFocus(pane);
            programPane_.Hold();
        } else {
            programPane_.Release();
            const HWND focus = FocusedControl();
            if (paneHadFocus_ && (!focus || !IsWindowVisible(focus))) {
                FocusControl(control);
            }
        }
        return;
    }
    SendMessageW(control, WM_SETREDRAW, held ? FALSE : TRUE, 0);
    if (!held) {
        RedrawWindow(control, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
    }
}

void TForm1::SelectAll(TControl pane) {
    if (pane == TControl::Memo1) {
        programPane_.SelectAll();
        return;
    }
    SendMessageW(ControlHandle(pane), EM_SETSEL, 0, -1);
}

void TForm1::ScrollToEnd(TControl pane) {
    if (pane == TControl::Memo1) {
        programPane_.ScrollToEnd();
        return;
    }
    SendMessageW(ControlHandle(pane), WM_VSCROLL, SB_BOTTOM, 0);
}

// Long texts are only promised (delayed_clipboard.h).
void TForm1::SetClipboardText(std::string_view text) {
    clipboard_.SetText(hwnd_, text);
}

void TForm1::ShowErrorBox(std::string_view caption, std::string_view text) {
    const HWND owner = hwnd_ && IsWindowVisible(hwnd_) ? hwnd_ : nullptr;
    const TErrorDisplay& display = ErrorDisplay ? ErrorDisplay : TErrorDisplay(&TForm1::ShowMessageBox);
    display(owner, WideFromMessage(caption), WideFromMessage(text));
}

// Everything that is waiting, then back to the caller: never waits for a message to come. A quit message
// is left for the message loop.
void TForm1::ProcessMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        DispatchOne(message);
    }
}

// As the frame's close button: WM_CLOSE asks the logic, and the window goes if it agrees.
void TForm1::Close() {
    if (hwnd_) {
        SendMessageW(hwnd_, WM_CLOSE, 0, 0);
    }
}

void TForm1::ShowProgress(bool shown) {
    ShowWindow(ControlHandle("RunProgressBar"), shown ? SW_SHOWNA : SW_HIDE);
}

// A maximum of 0 is a run of unknown length: the bar then runs as a marquee.
void TForm1::SetProgress(int32_t value, int32_t maximum) {
    const HWND bar = ControlHandle("RunProgressBar");
    const LONG_PTR style = GetWindowLongPtrW(bar, GWL_STYLE);
    const bool marquee = maximum == 0;
    if (marquee != ((style & PBS_MARQUEE) != 0)) {
        SetWindowLongPtrW(bar, GWL_STYLE, marquee ? style | PBS_MARQUEE : style & ~PBS_MARQUEE);
        SendMessageW(bar, PBM_SETMARQUEE, marquee ? TRUE : FALSE, 0);
    }
    if (!marquee) {
        SendMessageW(bar, PBM_SETRANGE32, 0, maximum);
        SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(value), 0);
    }
}
