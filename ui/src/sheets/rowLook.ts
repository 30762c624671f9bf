// The look shared by the settings rows (switches and links).
export const settingsRowClass =
  "flex w-full items-center gap-3 rounded-xl px-2 py-2.5 text-left hover:bg-zinc-200/50 dark:hover:bg-zinc-800";
