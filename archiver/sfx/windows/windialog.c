/*
 * Runs the Windows self-extractor's dialog: the user picks a target folder and, when an entry is
 * encrypted, types a password that is checked before extraction starts. OK disables the inputs and
 * starts a worker thread running winextract_run with callbacks. These reach the dialog only
 * through SendMessageW, so progress and overwrite questions are handled on the dialog's thread
 * while the worker waits. The worker posts WM_APP_DONE with its result, and finish joins the
 * thread before showing the outcome and ending the dialog. Cancel sets an interlocked flag whose
 * address is handed to the extraction.
 */
#include "windialog.h"

#include "sfxarchive.h"
#include "winextract.h"
#include "winsfxresource.h"
#include "wintext.h"

#include <commctrl.h>
#include <shlobj.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#define WM_APP_PROGRESS (WM_APP + 1)
#define WM_APP_ASK (WM_APP + 2)
#define WM_APP_DONE (WM_APP + 3)
#define PROGRESS_STEPS 1000
#define ERROR_CHARS 2048

/* State shared by the dialog procedure and the worker. It lives on windialog_run's stack for the
   whole DialogBoxParamW call. thread is null whenever no extraction runs, which is how Cancel
   chooses between closing and requesting a stop. */
struct dialog
{
    struct zipreader *archive;
    const struct sfx_options *options;
    const wchar_t *folder;
    int needs_password;
    HWND window;
    HANDLE thread;
    /* Written by the dialog thread with InterlockedExchange and read by the worker through the ui
       struct. */
    volatile LONG cancelled;
    wchar_t *target;
    /* The first errors of the run, shown at its end. */
    wchar_t errors[ERROR_CHARS];
    int error_count;
};

/* Returns a malloc'd, zero-terminated copy of a control's text that the caller frees, or null when
   memory runs out; the length is queried first so the buffer holds length + 1 characters. */
static wchar_t *window_text(HWND window, int id)
{
    HWND control = GetDlgItem(window, id);
    int length = GetWindowTextLengthW(control);
    wchar_t *text = malloc(((size_t)length + 1) * sizeof *text);
    if (text != NULL)
        GetWindowTextW(control, text, length + 1);
    return text;
}

/* Every error is counted, but only the first ten that still fit are appended to errors, for finish
   to show. The + 3 leaves room for the line end and the terminator. Messages that are not errors
   are dropped. */
static void on_message(void *context, int error, const wchar_t *text)
{
    struct dialog *dialog = context;
    if (!error)
        return;
    ++dialog->error_count;
    size_t used = wcslen(dialog->errors);
    if (dialog->error_count <= 10 && used + wcslen(text) + 3 < ERROR_CHARS)
        _snwprintf(dialog->errors + used, ERROR_CHARS - used, L"%ls\r\n", text);
}

static void on_progress(void *context, const wchar_t *name, uint64_t done, uint64_t total)
{
    struct dialog *dialog = context;
    /* Scales progress to 0..PROGRESS_STEPS; for example, 3 MB done of 12 MB gives step 250. A
       total of 0 shows a full bar. */
    WPARAM step = total == 0 ? PROGRESS_STEPS : (WPARAM)(done * PROGRESS_STEPS / total);
    /* SendMessageW blocks the worker until the dialog thread has handled the message, so name is
       still valid when it becomes the status text. */
    SendMessageW(dialog->window, WM_APP_PROGRESS, step, (LPARAM)name);
}

static enum winextract_answer on_ask(void *context, const wchar_t *name)
{
    struct dialog *dialog = context;
    /* The dialog procedure stores the chosen answer in DWLP_MSGRESULT, which becomes
       SendMessageW's return value here. */
    return (enum winextract_answer)SendMessageW(dialog->window, WM_APP_ASK, 0, (LPARAM)name);
}

static DWORD WINAPI extract(void *context)
{
    struct dialog *dialog = context;
    struct winextract_ui ui = {dialog, on_message, on_progress, on_ask, &dialog->cancelled};
    int result = winextract_run(dialog->archive, dialog->target, &ui);
    /* Posted, not sent, so the worker can end without waiting; finish then joins it on the dialog
       thread. */
    PostMessageW(dialog->window, WM_APP_DONE, (WPARAM)result, 0);
    return 0;
}

static INT_PTR CALLBACK overwrite_procedure(HWND window, UINT message, WPARAM w, LPARAM l)
{
    if (message == WM_INITDIALOG) {
        wchar_t text[1024];
        /* _snwprintf leaves no terminator when it truncates, hence the explicit zero in the last
           element. */
        _snwprintf(text, 1023, L"%ls already exists.\r\nReplace it?", (const wchar_t *)l);
        text[1023] = L'\0';
        SetDlgItemTextW(window, IDC_QUESTION, text);
        return TRUE;
    }
    if (message == WM_COMMAND) {
        /* Each button ends the nested dialog with its winextract_answer, which WM_APP_ASK passes
           back to the worker. */
        switch (LOWORD(w)) {
        case IDYES:
            EndDialog(window, WINEXTRACT_YES);
            return TRUE;
        case IDC_YES_ALL:
            EndDialog(window, WINEXTRACT_YES_ALL);
            return TRUE;
        case IDNO:
            EndDialog(window, WINEXTRACT_NO);
            return TRUE;
        case IDC_NO_ALL:
            EndDialog(window, WINEXTRACT_NO_ALL);
            return TRUE;
        case IDCANCEL:
            EndDialog(window, WINEXTRACT_CANCEL);
            return TRUE;
        }
    }
    return FALSE;
}

/* The folder browser opens on the destination, or on the folder it would be
   made in when it does not exist yet. */
static int CALLBACK browse_start(HWND window, UINT message, LPARAM l, LPARAM start)
{
    (void)l;
    /* start is the lParam set in browse; when it is null, the browser keeps its default selection. */
    if (message == BFFM_INITIALIZED && start != 0)
        SendMessageW(window, BFFM_SETSELECTIONW, TRUE, start);
    return 0;
}

static void browse(struct dialog *dialog)
{
    wchar_t *start = window_text(dialog->window, IDC_FOLDER);
    /* When the typed folder does not exist, the browser opens on its parent: for example, a
       missing C:\Out\New is cut at its last backslash to C:\Out. */
    if (start != NULL && GetFileAttributesW(start) == INVALID_FILE_ATTRIBUTES) {
        wchar_t *slash = wcsrchr(start, L'\\');
        if (slash != NULL)
            *slash = L'\0';
    }
    BROWSEINFOW info;
    memset(&info, 0, sizeof info);
    info.hwndOwner = dialog->window;
    info.lpszTitle = L"Extract to:";
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = browse_start;
    info.lParam = (LPARAM)start;
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    free(start);
    if (chosen == NULL)
        return;
    wchar_t path[MAX_PATH];
    if (SHGetPathFromIDListW(chosen, path))
        SetDlgItemTextW(dialog->window, IDC_FOLDER, path);
    CoTaskMemFree(chosen);
}

/* Checks the password when one is needed; 0 when extraction may start. */
static int check_password(struct dialog *dialog)
{
    if (!dialog->needs_password)
        return 0;
    /* The text is converted to UTF-8 for sfx_try_password, and both copies are zeroed before they
       are freed. Failing either allocation counts as ZIPREADER_ERROR_NO_MEMORY. */
    wchar_t *wide = window_text(dialog->window, IDC_PASSWORD);
    char *password = wide != NULL ? wintext_utf8(wide) : NULL;
    int status =
        password != NULL ? sfx_try_password(dialog->archive, password) : ZIPREADER_ERROR_NO_MEMORY;
    if (password != NULL)
        SecureZeroMemory(password, strlen(password));
    if (wide != NULL)
        SecureZeroMemory(wide, wcslen(wide) * sizeof *wide);
    free(password);
    free(wide);
    if (status == ZIPREADER_OK)
        return 0;
    wchar_t text[512];
    if (status == ZIPREADER_ERROR_WRONG_PASSWORD)
        _snwprintf(text, 511, L"Wrong password.");
    else
        _snwprintf(text, 511, L"%hs: %hs", zipreader_error_text(status),
                   zipreader_error_detail(dialog->archive));
    text[511] = L'\0';
    MessageBoxW(dialog->window, text, L"Self-extracting archive", MB_OK | MB_ICONERROR);
    /* After the error box, the password field gets the focus with its whole text selected, so the
       user can simply type again. */
    HWND box = GetDlgItem(dialog->window, IDC_PASSWORD);
    SetFocus(box);
    SendMessageW(box, EM_SETSEL, 0, -1);
    return -1;
}

static void start(struct dialog *dialog)
{
    /* A target left over from an earlier attempt that failed a check is freed before the field is
       read again. */
    free(dialog->target);
    dialog->target = window_text(dialog->window, IDC_FOLDER);
    if (dialog->target == NULL || dialog->target[0] == L'\0') {
        MessageBoxW(dialog->window, L"Choose the folder to extract to.", L"Self-extracting archive",
                    MB_OK | MB_ICONWARNING);
        return;
    }
    if (check_password(dialog) != 0)
        return;
    /* The inputs are disabled before the thread starts, so the folder and password cannot change
       during the run and OK cannot start a second worker. */
    static const int inputs[] = {IDC_FOLDER, IDC_BROWSE, IDC_PASSWORD, IDOK};
    for (size_t i = 0; i < sizeof inputs / sizeof *inputs; ++i)
        EnableWindow(GetDlgItem(dialog->window, inputs[i]), FALSE);
    dialog->thread = CreateThread(NULL, 0, extract, dialog, 0, NULL);
    /* Without a thread, the same WM_APP_DONE a worker would post is sent with "nothing done", so
       the dialog ends through finish as usual. */
    if (dialog->thread == NULL)
        PostMessageW(dialog->window, WM_APP_DONE, SFX_EXIT_NOTHING_DONE, 0);
}

static void finish(struct dialog *dialog, int result)
{
    /* The worker is joined first, so it no longer touches the dialog's state when results are
       shown. A cancelled run shows no message at all. */
    if (dialog->thread != NULL) {
        WaitForSingleObject(dialog->thread, INFINITE);
        CloseHandle(dialog->thread);
        dialog->thread = NULL;
    }
    if (result == SFX_EXIT_OK) {
        SendDlgItemMessageW(dialog->window, IDC_PROGRESS, PBM_SETPOS, PROGRESS_STEPS, 0);
        wchar_t text[1024];
        _snwprintf(text, 1023, L"Extracted to %ls", dialog->target);
        text[1023] = L'\0';
        MessageBoxW(dialog->window, text, L"Self-extracting archive", MB_OK | MB_ICONINFORMATION);
    } else if (result != SFX_EXIT_CANCELLED) {
        MessageBoxW(dialog->window, dialog->errors[0] ? dialog->errors : L"Extraction failed.",
                    L"Self-extracting archive", MB_OK | MB_ICONERROR);
    }
    EndDialog(dialog->window, result);
}

static INT_PTR CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l)
{
    /* Null until WM_INITDIALOG stores the pointer in DWLP_USER; messages that arrive earlier fall
       through to return FALSE. */
    struct dialog *dialog = (struct dialog *)GetWindowLongPtrW(window, DWLP_USER);
    switch (message) {
    case WM_INITDIALOG:
        dialog = (struct dialog *)l;
        dialog->window = window;
        SetWindowLongPtrW(window, DWLP_USER, (LONG_PTR)dialog);
        SetDlgItemTextW(window, IDC_FOLDER, dialog->folder);
        if (!dialog->needs_password) {
            ShowWindow(GetDlgItem(window, IDC_PASSWORD_LABEL), SW_HIDE);
            ShowWindow(GetDlgItem(window, IDC_PASSWORD), SW_HIDE);
        } else if (dialog->options->password != NULL) {
            wchar_t *password =
                wintext_wide(dialog->options->password, strlen(dialog->options->password), 1);
            if (password != NULL)
                SetDlgItemTextW(window, IDC_PASSWORD, password);
            free(password);
        }
        SendDlgItemMessageW(window, IDC_PROGRESS, PBM_SETRANGE32, 0, PROGRESS_STEPS);
        /* Returning FALSE from WM_INITDIALOG keeps the focus on the password field set here,
           instead of the default control. */
        if (dialog->needs_password) {
            SetFocus(GetDlgItem(window, IDC_PASSWORD));
            return FALSE;
        }
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(w)) {
        case IDC_BROWSE:
            browse(dialog);
            return TRUE;
        case IDOK:
            start(dialog);
            return TRUE;
        case IDCANCEL:
            /* Before extraction, Cancel closes the dialog as cancelled. During extraction it only
               sets the flag, and the dialog ends when the worker's WM_APP_DONE arrives. */
            if (dialog->thread == NULL) {
                EndDialog(window, SFX_EXIT_CANCELLED);
            } else {
                InterlockedExchange(&dialog->cancelled, 1);
                SetDlgItemTextW(window, IDC_STATUS, L"Cancelling...");
            }
            return TRUE;
        }
        break;
    case WM_APP_PROGRESS:
        SendDlgItemMessageW(window, IDC_PROGRESS, PBM_SETPOS, w, 0);
        /* While cancelling, the status line keeps its "Cancelling..." text instead of the next
           entry's name. */
        if (l != 0 && !dialog->cancelled)
            SetDlgItemTextW(window, IDC_STATUS, (const wchar_t *)l);
        return TRUE;
    case WM_APP_ASK:
        /* The overwrite question runs as a nested modal dialog on this thread while the worker
           blocks in SendMessageW. Its result goes through DWLP_MSGRESULT, the way a dialog
           procedure returns a value. */
        SetWindowLongPtrW(window, DWLP_MSGRESULT,
                          DialogBoxParamW(GetModuleHandleW(NULL), MAKEINTRESOURCEW(IDD_OVERWRITE),
                                          window, overwrite_procedure, l));
        return TRUE;
    case WM_APP_DONE:
        finish(dialog, (int)w);
        return TRUE;
    }
    return FALSE;
}

int windialog_run(struct zipreader *archive, const struct sfx_options *options,
                  const wchar_t *folder)
{
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    CoInitializeEx(NULL, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    struct dialog dialog;
    memset(&dialog, 0, sizeof dialog);
    dialog.archive = archive;
    dialog.options = options;
    dialog.folder = folder;
    /* A negative status, meaning the directory could not be read, is treated as not needing a
       password. */
    dialog.needs_password = sfx_needs_password(archive) > 0;
    INT_PTR result = DialogBoxParamW(GetModuleHandleW(NULL), MAKEINTRESOURCEW(IDD_EXTRACT), NULL,
                                     procedure, (LPARAM)&dialog);
    free(dialog.target);
    CoUninitialize();
    /* DialogBoxParamW gives -1 when the dialog cannot be created; any negative result becomes
       SFX_EXIT_NOTHING_DONE. */
    return result < 0 ? SFX_EXIT_NOTHING_DONE : (int)result;
}
