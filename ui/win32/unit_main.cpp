#include "unit_main.h"

#include <commctrl.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "unit_main_design.h"
#include "win32_text.h"

namespace {

// Clipboard texts from this length on are promised rather than copied at once (see SetClipboardText).
constexpr size_t PromisedClipboardText = 512 * 1024;

constexpr wchar_t FormClassName[] = L"TForm1";
constexpr DWORD WindowStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD WindowExStyle = WS_EX_CONTROLPARENT;
constexpr wchar_t PanelClassName[] = L"TPanel";

// Window extra data of a panel: whether it draws its bevel.
constexpr int PanelBevelIndex = 0;

// The subclass of the drop-down boxes (for the wheel).
constexpr UINT_PTR BoxSubclassId = 1;

// Every notification of a panel's controls goes on to the window, which handles them all in one place; the
// dialog keys send theirs there too.
LRESULT CALLBACK PanelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
        return SendMessageW(GetParent(hwnd), message, wParam, lParam);
    case WM_SIZE:
        InvalidateRect(hwnd, nullptr, TRUE);
        break;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        if (GetWindowLongPtrW(hwnd, PanelBevelIndex) != 0) {
            RECT rect;
            GetClientRect(hwnd, &rect);
            DrawEdge(dc, &rect, BDR_SUNKENOUTER | BDR_RAISEDINNER, BF_RECT);
        }
        EndPaint(hwnd, &paint);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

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
        WNDCLASSEXW panel = form;
        panel.lpfnWndProc = PanelProc;
        panel.cbWndExtra = sizeof(LONG_PTR);
        panel.hIcon = nullptr;
        panel.hIconSm = nullptr;
        panel.lpszClassName = PanelClassName;
        return RegisterClassExW(&form) != 0 && RegisterClassExW(&panel) != 0;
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

std::string ExecutableFileName() {
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = 0;
    while ((length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) ==
           path.size()) {
        path.resize(path.size() * 2);
    }
    path.resize(length);
    const size_t slash = path.find_last_of(L"\\/");
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const int size = WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string utf8(static_cast<size_t>(std::max(size, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), utf8.data(), size, nullptr,
                        nullptr);
    return utf8;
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
    const SIZE least = MinimumWindowSize();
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
    return MulDiv(pixels, dpi_, 96);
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
        SetWindowLongPtrW(control, PanelBevelIndex, design.Bevel == TDesignBevel::None ? 0 : 1);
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

// The window's own children are aligned as designed: to the top in table order, to the bottom, and the
// one that fills what is left between them. Where the client area is shorter than the aligned children's
// designed heights, the program pane gives up the difference, down to its least height: every setting and
// button keeps its designed size.
void TForm1::LayOut() {
    if (!hwnd_) {
        return;
    }
    RECT client;
    GetClientRect(hwnd_, &client);
    int top = client.top;
    int bottom = client.bottom;
    const int width = client.right - client.left;
    const auto controls = DesignedControls();
    const int shortfall = std::max<int>(0, Scale(DesignedClientHeight()) - (client.bottom - client.top));
    const auto height = [&](size_t row) {
        const int designed = Scale(controls[row].Height);
        return controls[row].Control == TControl::Memo1
                   ? std::max(designed - shortfall, std::min(designed, Scale(ProgramPaneLeastHeight)))
                   : designed;
    };
    HDWP positions = BeginDeferWindowPos(static_cast<int>(controls.size()));
    const auto place = [&](size_t row, int y, int rowHeight) {
        const RECT rect{0, y, width, y + std::max(rowHeight, 0)};
        if (controls[row].Control == TControl::Memo1) {
            programPane_.Place(positions, rect);
        } else if (positions) {
            positions = DeferWindowPos(positions, controls_[row], nullptr, rect.left, rect.top, width,
                                       rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
        }
    };
    for (size_t row = 0; row != controls.size(); ++row) {
        if (controls[row].Parent.empty() && controls[row].Align == TDesignAlign::Top) {
            place(row, top, height(row));
            top += height(row);
        }
    }
    for (size_t row = 0; row != controls.size(); ++row) {
        if (controls[row].Parent.empty() && controls[row].Align == TDesignAlign::Bottom) {
            bottom -= height(row);
            place(row, bottom, height(row));
        }
    }
    for (size_t row = 0; row != controls.size(); ++row) {
        if (controls[row].Parent.empty() && controls[row].Align == TDesignAlign::Client) {
            place(row, top, bottom - top);
        }
    }
    if (positions) {
        EndDeferWindowPos(positions);
    }
}

// The smallest window that shows every setting and button whole: the designed width, and the designed
// height less what the program pane can give up (never more than the designed window itself, whatever the
// frame's size).
SIZE TForm1::MinimumWindowSize() const {
    RECT rect{0, 0, Scale(DesignedClientWidth()),
              Scale(DesignedClientHeight()) - Scale(DesignedControl(TControl::Memo1).Height) +
                  Scale(ProgramPaneLeastHeight)};
    AdjustWindowRectEx(&rect, WindowStyle, FALSE, WindowExStyle);
    return {std::min<LONG>(rect.right - rect.left, Scale(DesignedWindow.Width)),
            std::min<LONG>(rect.bottom - rect.top, Scale(DesignedWindow.Height))};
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
    case WM_NEXTDLGCTL: {
        // A multi-line pane hands Tab and Shift+Tab on to its parent: move through the tab order.
        const HWND next =
            lParam ? reinterpret_cast<HWND>(wParam) : GetNextDlgTabItem(hwnd, GetFocus(), wParam != 0);
        if (next) {
            FocusControl(next);
        }
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            const HWND focus = GetFocus();
            if (focus && IsChild(hwnd, focus)) {
                savedFocus_ = focus;
            }
        } else {
            HWND focus = savedFocus_ && IsWindow(savedFocus_) && IsWindowEnabled(savedFocus_)
                             ? savedFocus_
                             : GetNextDlgTabItem(hwnd, nullptr, FALSE);
            if (focus) {
                ::SetFocus(focus);
                return 0;
            }
        }
        break;
    case WM_SETFOCUS:
        if (savedFocus_ && IsWindow(savedFocus_) && IsWindowEnabled(savedFocus_)) {
            ::SetFocus(savedFocus_);
        }
        return 0;
    case WM_GETMINMAXINFO: {
        const SIZE least = MinimumWindowSize();
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {least.cx, least.cy};
        return 0;
    }
    case WM_RENDERFORMAT:
        // A program asks for the text promised (the clipboard is open for it).
        if (wParam == CF_TEXT) {
            PutOnClipboard(clipboardText_);
        }
        return 0;
    case WM_RENDERALLFORMATS:
        // The window goes while the clipboard holds its promise: the text is handed over now.
        if (OpenClipboard(hwnd)) {
            if (GetClipboardOwner() == hwnd) {
                PutOnClipboard(clipboardText_);
            }
            CloseClipboard();
        }
        return 0;
    case WM_DESTROYCLIPBOARD:
        std::string().swap(clipboardText_);
        return 0;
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
            ShowDefaultButton();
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

// The push button with the focus is drawn as the default button, as in a dialog box, and no other is. Done
// whenever a button gains or loses the focus and after every message the window handles, since the dialog
// manager changes the buttons' styles itself as the focus moves between them.
void TForm1::ShowDefaultButton() {
    const HWND focus = GetFocus();
    for (TControl button : {TControl::GoButton, TControl::CloseButton, TControl::CancelButton}) {
        const HWND handle = hwnd_ ? ControlHandle(button) : nullptr;
        if (!handle) {
            continue;
        }
        const bool isDefault = handle == focus;
        if (((GetWindowLongPtrW(handle, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) != isDefault) {
            SendMessageW(handle, BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
        }
    }
}

// Enter (or keypad Enter) on a push button presses it, once however long the key is held. The dialog manager
// would press only a button it takes for the default one, which it does not always after Tab or Shift+Tab.
bool TForm1::PressedByEnter(const MSG& message) {
    if (message.message != WM_KEYDOWN || message.wParam != VK_RETURN || !hwnd_ ||
        (GetKeyState(VK_CONTROL) | GetKeyState(VK_MENU) | GetKeyState(VK_SHIFT)) < 0) {
        return false;
    }
    for (TControl button : {TControl::GoButton, TControl::CloseButton, TControl::CancelButton}) {
        if (message.hwnd == ControlHandle(button)) {
            if ((message.lParam & (1 << 30)) == 0 && IsWindowEnabled(message.hwnd)) {
                SendMessageW(message.hwnd, BM_CLICK, 0, 0);
            }
            return true;
        }
    }
    return false;
}

HWND TForm1::FocusedControl() const {
    const HWND focus = GetFocus();
    if (hwnd_ && focus && IsChild(hwnd_, focus)) {
        return focus;
    }
    return savedFocus_;
}

void TForm1::FocusControl(HWND control) {
    savedFocus_ = control;
    if (hwnd_ && GetActiveWindow() == hwnd_) {
        ::SetFocus(control);
    }
}

// ---- The program's life ----

void TForm1::Show(int showCommand) {
    ShowWindow(hwnd_, showCommand);
    UpdateWindow(hwnd_);
}

void TForm1::DispatchOne(MSG& message) {
    if (PressedByEnter(message)) {
        ShowDefaultButton();
        return;
    }
    if (!hwnd_ || !IsDialogMessageW(hwnd_, &message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (hwnd_) {
        ShowDefaultButton();
    }
}

int TForm1::Run() {
    MSG message{};
    for (;;) {
        probe_.Ready();
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        probe_.Busy();
        if (got <= 0) {
            break;
        }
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

// CF_TEXT takes 8-bit text: the bytes go as they are, CR LF line ends included. Handing text to the
// clipboard copies it in one piece (under Wine through its server: a quarter of a second for a 13 MB
// program), so a long text is only promised (delayed rendering) and handed over when a program asks for it
// (WM_RENDERFORMAT), or when the window goes (WM_RENDERALLFORMATS).
void TForm1::SetClipboardText(std::string_view text) {
    bool opened = false;
    for (int attempt = 0; attempt != 20 && !opened; ++attempt) {
        opened = OpenClipboard(hwnd_) != FALSE;
        if (!opened) {
            Sleep(10); // another program holds it for a moment
        }
    }
    if (!opened) {
        throw std::runtime_error("Unable to open the clipboard");
    }
    struct TCloser {
        ~TCloser() { CloseClipboard(); }
    } closer;
    EmptyClipboard(); // the clipboard's last promise, if ours, is dropped (WM_DESTROYCLIPBOARD)
    if (text.size() < PromisedClipboardText) {
        if (!PutOnClipboard(text)) {
            throw std::runtime_error("Unable to put the program on the clipboard");
        }
        return;
    }
    clipboardText_.assign(text);
    SetClipboardData(CF_TEXT, nullptr); // no handle to give back for a promise
    if (!IsClipboardFormatAvailable(CF_TEXT)) {
        clipboardText_.clear();
        throw std::runtime_error("Unable to put the program on the clipboard");
    }
}

// Into the clipboard, which the caller has opened.
bool TForm1::PutOnClipboard(std::string_view text) {
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (!memory) {
        return false;
    }
    auto* bytes = static_cast<char*>(GlobalLock(memory));
    std::copy(text.begin(), text.end(), bytes);
    bytes[text.size()] = '\0';
    GlobalUnlock(memory);
    if (!SetClipboardData(CF_TEXT, memory)) {
        GlobalFree(memory);
        return false;
    }
    return true;
}

void TForm1::ShowErrorBox(std::string_view caption, std::string_view text) {
    const HWND owner = hwnd_ && IsWindowVisible(hwnd_) ? hwnd_ : nullptr;
    const TErrorDisplay& display = ErrorDisplay ? ErrorDisplay : TErrorDisplay(&TForm1::ShowMessageBox);
    display(owner, WideFromMessage(caption), WideFromMessage(text));
}

// Everything that is waiting, then back to the caller: never waits for a message to come. A quit message
// is left for the message loop.
void TForm1::ProcessMessages() {
    probe_.Ready();
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        DispatchOne(message);
    }
    probe_.Busy();
}

// As the frame's close button: WM_CLOSE asks the logic, and the window goes if it agrees.
void TForm1::Close() {
    if (hwnd_) {
        SendMessageW(hwnd_, WM_CLOSE, 0, 0);
    }
}

void TForm1::ShowProgress(bool shown) {
    if (shown) {
        probe_.RunStarted();
    } else {
        probe_.RunEnded();
    }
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
