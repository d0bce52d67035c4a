<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP" sourcelanguage="en">
<context>
    <name>AboutForm</name>
    <message>
        <source>About Vaultwise</source>
        <translation>Vaultwise について</translation>
    </message>
    <message>
        <source>Vaultwise</source>
        <translation>Vaultwise</translation>
    </message>
    <message>
        <source>[ Ver, x.x.x.x ]</source>
        <translation>[ Ver, x.x.x.x ]</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;https://www.qt.io/&quot;&gt;Qt framework&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;https://www.qt.io/&quot;&gt;Qt フレームワーク&lt;/a&gt;</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>不明</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;https://github.com/ebiggers/libdeflate&quot;&gt;7z.dll&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;https://github.com/ebiggers/libdeflate&quot;&gt;7z.dll&lt;/a&gt;</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Thank you very much for you are using Vaultwise.</source>
        <translation>Vaultwise をご利用いただき、誠にありがとうございます。</translation>
    </message>
    <message>
        <source>Vaultwise is easy and powerful backup tool.</source>
        <translation>Vaultwise は簡単で強力なバックアップツールです。</translation>
    </message>
    <message>
        <source>The authors accept no liability for any damage resulting from the use of this software.</source>
        <translation>本ソフトウェアの使用によって生じたいかなる損害についても、作者は一切の責任を負いません。</translation>
    </message>
    <message>
        <source>Please tell us about problems and wishes through our web site.</source>
        <translation>不具合やご要望は Web サイトからお知らせください。</translation>
    </message>
    <message>
        <source>We hope your computer life will be more better.</source>
        <translation>快適なコンピューターライフをお過ごしください。</translation>
    </message>
    <message>
        <source>7-zip32.dll</source>
        <translation>7-zip32.dll</translation>
    </message>
</context>
<context>
    <name>ArchiveChain</name>
    <message>
        <source>the archive %1 is missing</source>
        <translation>アーカイブ %1 がありません</translation>
    </message>
    <message>
        <source>%1 is encrypted and no password was given</source>
        <translation>%1 は暗号化されていますが、パスワードが指定されていません</translation>
    </message>
    <message>
        <source>%1 holds no backup manifest</source>
        <translation>%1 にはバックアップのマニフェストがありません</translation>
    </message>
    <message>
        <source>the manifest in %1 cannot be read: %2</source>
        <translation>%1 のマニフェストを読み取れません: %2</translation>
    </message>
    <message>
        <source>%1 holds another run now</source>
        <translation>%1 は現在、別の回のアーカイブです</translation>
    </message>
    <message>
        <source>no archive of run %1 was found in %2</source>
        <translation>回 %1 のアーカイブが %2 に見つかりません</translation>
    </message>
    <message>
        <source>the chain loops: %1 builds on run %2, which comes earlier in it</source>
        <translation>チェーンが循環しています: %1 はチェーン内で先に現れる回 %2 を基にしています</translation>
    </message>
    <message>
        <source>%1 builds on run %2, and %3</source>
        <translation>%1 は回 %2 を基にしていますが、%3</translation>
    </message>
</context>
<context>
    <name>ArchiveRestore</name>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>%1 を読めません: %2</translation>
    </message>
    <message>
        <source>The password does not open %1.</source>
        <translation>パスワードが違います。%1 を開けません。</translation>
    </message>
    <message>
        <source>It is the backup&apos;s manifest, not a file.</source>
        <translation>バックアップのマニフェストであり、ファイルではありません。</translation>
    </message>
    <message>
        <source>The archive holds this name more than once; the first was restored.</source>
        <translation>アーカイブにこの名前が複数あります。最初のものを復元しました。</translation>
    </message>
</context>
<context>
    <name>ArchiveTreeModel</name>
    <message>
        <source>Name</source>
        <translation>名前</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>サイズ</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>更新日時</translation>
    </message>
    <message>
        <source>A symbolic link: restore does not create it.</source>
        <translation>シンボリックリンク: 復元では作成しません。</translation>
    </message>
</context>
<context>
    <name>BackupChain</name>
    <message>
        <source>the first backup of the project</source>
        <translation>このプロジェクトの最初のバックアップです</translation>
    </message>
    <message>
        <source>no full backup with a manifest to build on</source>
        <translation>基にできるマニフェスト付きの完全バックアップがありません</translation>
    </message>
    <message>
        <source>a full backup every %1 backups</source>
        <translation>%1 回ごとに完全バックアップを行います</translation>
    </message>
    <message>
        <source>a full backup every %1 days</source>
        <translation>%1 日ごとに完全バックアップを行います</translation>
    </message>
    <message>
        <source>the archive %1 that it would build on is missing, changed or not verified</source>
        <translation>基にするアーカイブ %1 が見つからないか、変更されたか、検証されていません</translation>
    </message>
    <message>
        <source>the chain of %1 has no full backup any more</source>
        <translation>%1 の系列には完全バックアップがもうありません</translation>
    </message>
</context>
<context>
    <name>BackupHistory</name>
    <message>
        <source>The database driver %1 is missing.</source>
        <translation>データベースドライバー %1 がありません。</translation>
    </message>
    <message>
        <source>It was written by a newer version of Vaultwise (schema %1).</source>
        <translation>新しいバージョンの Vaultwise で書かれています (スキーマ %1)。</translation>
    </message>
    <message>
        <source>Another program holds %1.</source>
        <translation>別のプログラムが %1 を使用しています。</translation>
    </message>
    <message>
        <source>It could not be moved to %1.</source>
        <translation>%1 へ移動できませんでした。</translation>
    </message>
    <message>
        <source>The backup history %1 could not be opened: %2</source>
        <translation>バックアップ履歴 %1 を開けませんでした: %2</translation>
    </message>
    <message>
        <source>The backup history %1 is damaged: %2</source>
        <translation>バックアップ履歴 %1 は壊れています: %2</translation>
    </message>
    <message>
        <source>The backup history %1 was damaged; it was moved to %2 and a new history was started.</source>
        <translation>バックアップ履歴 %1 が壊れていたため、%2 へ移動し、新しい履歴を始めました。</translation>
    </message>
    <message>
        <source>The backup history %1 could not be written: %2</source>
        <translation>バックアップ履歴 %1 に書き込めませんでした: %2</translation>
    </message>
    <message>
        <source>The backup history %1 could not be read: %2</source>
        <translation>バックアップ履歴 %1 を読み込めませんでした: %2</translation>
    </message>
</context>
<context>
    <name>BackupManifest</name>
    <message>
        <source>not a manifest</source>
        <translation>マニフェストではありません</translation>
    </message>
    <message>
        <source>a manifest version this program does not read: %1</source>
        <translation>このプログラムが読めないマニフェストの版です: %1</translation>
    </message>
    <message>
        <source>line %1 is malformed</source>
        <translation>%1 行目の形式が正しくありません</translation>
    </message>
    <message>
        <source>the id or the type is missing</source>
        <translation>識別子または種類がありません</translation>
    </message>
</context>
<context>
    <name>BackupReport</name>
    <message>
        <source>(the root folder)</source>
        <translation>(ルートフォルダー)</translation>
    </message>
    <message>
        <source>Not saved (%1):</source>
        <translation>保存されなかったもの (%1):</translation>
    </message>
    <message>
        <source>Notes (%1):</source>
        <translation>注記 (%1):</translation>
    </message>
    <message>
        <source>Archiver:</source>
        <translation>アーカイバー:</translation>
    </message>
</context>
<context>
    <name>BackupSchedule</name>
    <message>
        <source>The schedule has no valid time.</source>
        <translation>スケジュールに有効な時刻がありません。</translation>
    </message>
    <message>
        <source>A weekly schedule needs at least one day of the week.</source>
        <translation>毎週のスケジュールには曜日を少なくとも 1 つ選んでください。</translation>
    </message>
    <message>
        <source>Backups can run every 1, 2, 3, 4, 6, 8 or 12 hours.</source>
        <translation>バックアップの間隔は 1、2、3、4、6、8、12 時間のいずれかです。</translation>
    </message>
</context>
<context>
    <name>ChainRestore</name>
    <message>
        <source>no archive of the chain stores it</source>
        <translation>チェーンのどのアーカイブにも保存されていません</translation>
    </message>
    <message>
        <source>its version is in an earlier archive of the chain: %1</source>
        <translation>この版はチェーンの前のアーカイブにあります: %1</translation>
    </message>
    <message>
        <source>%1 should hold it or pass it on, but its manifest does not list it</source>
        <translation>%1 が保持または引き継ぐはずですが、そのマニフェストに記載がありません</translation>
    </message>
    <message>
        <source>its version is in %1, which cannot be used: %2</source>
        <translation>この版は %1 にありますが、使用できません: %2</translation>
    </message>
    <message>
        <source>%1 should hold it, but does not</source>
        <translation>%1 が保持しているはずですが、ありません</translation>
    </message>
</context>
<context>
    <name>CommandRunner</name>
    <message>
        <source>%1 could not be started.</source>
        <translation>%1 を起動できませんでした。</translation>
    </message>
    <message>
        <source>%1 did not end in time.</source>
        <translation>%1 が時間内に終了しませんでした。</translation>
    </message>
    <message>
        <source>%1 ended with exit code %2: %3</source>
        <translation>%1 が終了コード %2 で終了しました: %3</translation>
    </message>
</context>
<context>
    <name>CrontabSchedule</name>
    <message>
        <source>A project name with a line break cannot go into a crontab.</source>
        <translation>改行を含むプロジェクト名は crontab に登録できません。</translation>
    </message>
    <message>
        <source>Your crontab cannot be read, so it is left as it is: %1</source>
        <translation>crontab を読めないため、変更していません: %1</translation>
    </message>
    <message>
        <source>The crontab was not changed: %1</source>
        <translation>crontab は変更されませんでした: %1</translation>
    </message>
</context>
<context>
    <name>HelpPage</name>
    <message>
        <source>Help</source>
        <translation>ヘルプ</translation>
    </message>
    <message>
        <source>No web browser could open the help page.
Open this file in a browser:
%1</source>
        <translation>ヘルプページを開けるウェブブラウザーがありません。
次のファイルをブラウザーで開いてください:
%1</translation>
    </message>
</context>
<context>
    <name>HistoryCommand</name>
    <message>
        <source>There is no project file %1.</source>
        <translation>プロジェクトファイル %1 がありません。</translation>
    </message>
    <message>
        <source>No backup of %1 is recorded.</source>
        <translation>%1 のバックアップは記録されていません。</translation>
    </message>
</context>
<context>
    <name>HistoryModel</name>
    <message>
        <source>Started</source>
        <translation>開始</translation>
    </message>
    <message>
        <source>Outcome</source>
        <translation>結果</translation>
    </message>
    <message>
        <source>Archive</source>
        <translation>アーカイブ</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>ファイル数</translation>
    </message>
    <message>
        <source>Time taken</source>
        <translation>所要時間</translation>
    </message>
    <message>
        <source>Verification</source>
        <translation>検証</translation>
    </message>
</context>
<context>
    <name>HistoryText</name>
    <message>
        <source>Success</source>
        <translation>成功</translation>
    </message>
    <message>
        <source>Incomplete</source>
        <translation>不完全</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>失敗</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>中止</translation>
    </message>
    <message>
        <source>verified</source>
        <translation>検証済み</translation>
    </message>
    <message>
        <source>not verified</source>
        <translation>未検証</translation>
    </message>
    <message>
        <source>no archive</source>
        <translation>アーカイブなし</translation>
    </message>
    <message>
        <source>%1 (no longer exists)</source>
        <translation>%1 (もう存在しません)</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>%1  %2 (exit code %3), %4</source>
        <translation>%1  %2 (終了コード %3)、%4</translation>
    </message>
    <message>
        <source>Archive: %1</source>
        <translation>アーカイブ: %1</translation>
    </message>
    <message>
        <source>Files stored: %1 (%2)</source>
        <translation>保存したファイル: %1 (%2)</translation>
    </message>
    <message>
        <source>Time taken: %1</source>
        <translation>所要時間: %1</translation>
    </message>
    <message>
        <source>Cause: %1</source>
        <translation>原因: %1</translation>
    </message>
    <message>
        <source>Files left out: %1</source>
        <translation>保存できなかったファイル: %1</translation>
    </message>
    <message>
        <source>Report:</source>
        <translation>レポート:</translation>
    </message>
</context>
<context>
    <name>HistoryWindow</name>
    <message>
        <source>Backup History - [%1]</source>
        <translation>バックアップ履歴 - [%1]</translation>
    </message>
    <message>
        <source>This project has no file yet: backups are recorded for a saved project.</source>
        <translation>このプロジェクトにはまだファイルがありません。バックアップは保存されたプロジェクトについて記録されます。</translation>
    </message>
    <message>
        <source>No backup of this project is recorded yet.</source>
        <translation>このプロジェクトのバックアップはまだ記録されていません。</translation>
    </message>
    <message>
        <source>&amp;Restore...</source>
        <translation>復元(&amp;R)...</translation>
    </message>
</context>
<context>
    <name>IniStore</name>
    <message>
        <source>The file is read-only</source>
        <translation>ファイルは読み取り専用です</translation>
    </message>
</context>
<context>
    <name>ProgressDialog</name>
    <message>
        <source>Creating archive</source>
        <translation>アーカイブを作成しています</translation>
    </message>
    <message>
        <source>%1
%2 of %3</source>
        <translation>%1
%2 / %3</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>中止しています...</translation>
    </message>
    <message>
        <source>Testing archive</source>
        <translation>アーカイブを検査しています</translation>
    </message>
</context>
<context>
    <name>ProjectBackup</name>
    <message>
        <source>The archiver failed.</source>
        <translation>アーカイバーが失敗しました。</translation>
    </message>
    <message>
        <source>... and %1 more</source>
        <translation>... ほか %1 件</translation>
    </message>
    <message>
        <source>The naming pattern of this project gives no file name.</source>
        <translation>このプロジェクトの命名パターンからはファイル名を作れません。</translation>
    </message>
    <message>
        <source>Another run (process %1 on %2) is backing this project up.</source>
        <translation>別の実行 (%2 のプロセス %1) がこのプロジェクトをバックアップしています。</translation>
    </message>
    <message>
        <source>The project&apos;s lock file %1 cannot be made.</source>
        <translation>プロジェクトのロックファイル %1 を作成できません。</translation>
    </message>
    <message>
        <source>The root folder %1 does not exist (is its disk connected?).</source>
        <translation>ルートフォルダー %1 が存在しません (ディスクは接続されていますか?)。</translation>
    </message>
    <message>
        <source>The backup folder %1 does not exist (is its disk connected?).</source>
        <translation>バックアップフォルダー %1 が存在しません (ディスクは接続されていますか?)。</translation>
    </message>
    <message>
        <source>The backup folder %1 cannot be written: %2</source>
        <translation>バックアップフォルダー %1 に書き込めません: %2</translation>
    </message>
    <message>
        <source>The archive %1 exists already.</source>
        <translation>アーカイブ %1 は既に存在します。</translation>
    </message>
    <message>
        <source>The archive %1 was written, but the project could not be saved: %2</source>
        <translation>アーカイブ %1 は作成されましたが、プロジェクトを保存できませんでした: %2</translation>
    </message>
    <message>
        <source>The backup was cancelled; nothing of it was kept.</source>
        <translation>バックアップは中止されました。何も残っていません。</translation>
    </message>
    <message>
        <source>No file to back up: the rules leave out everything below %1.</source>
        <translation>バックアップするファイルがありません: 規則により %1 以下のすべてが除外されています。</translation>
    </message>
    <message>
        <source>Another file took the name %1 while the archive was written; nothing of this run was kept.</source>
        <translation>アーカイブの作成中に別のファイルが名前 %1 を使いました。この実行の結果は残していません。</translation>
    </message>
    <message>
        <source>%1: %2, files: %3, %4 s</source>
        <translation>%1: %2、ファイル数: %3、%4 秒</translation>
    </message>
    <message>
        <source>, verified</source>
        <translation>、検証済み</translation>
    </message>
    <message>
        <source>Removed by retention: %1</source>
        <translation>保持設定により削除: %1</translation>
    </message>
    <message>
        <source>Retention could not remove %1</source>
        <translation>保持設定で %1 を削除できませんでした</translation>
    </message>
    <message>
        <source>Low space: %1 free in %2, the last archive took %3.</source>
        <translation>空き容量不足: %2 の空きは %1、前回のアーカイブは %3 でした。</translation>
    </message>
    <message>
        <source>the manifest of %1 is not in the history</source>
        <translation>%1 のマニフェストが履歴にありません</translation>
    </message>
    <message>
        <source>Kept because %1 builds on it: %2</source>
        <translation>%1 が基にしているため残しました: %2</translation>
    </message>
    <message>
        <source>Full backup: %1</source>
        <translation>完全バックアップ: %1</translation>
    </message>
</context>
<context>
    <name>ProjectEditor</name>
    <message>
        <source>Project Editor</source>
        <translation>プロジェクトエディター</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Naming concept</source>
        <translation>命名規則</translation>
    </message>
    <message>
        <source>Archiver</source>
        <translation>アーカイバー</translation>
    </message>
    <message>
        <source>Notice:This program cannot recover your password. Please be careful in managing password.</source>
        <translation>注意: このプログラムはパスワードを復元できません。パスワードの管理には十分ご注意ください。</translation>
    </message>
    <message>
        <source>Help(&amp;H)</source>
        <translation>ヘルプ(&amp;H)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>ZIP Archiver</source>
        <translation>ZIP アーカイバー</translation>
    </message>
    <message>
        <source>Select Project Root Folder</source>
        <translation>プロジェクトのルートフォルダーを選択</translation>
    </message>
    <message>
        <source>Select Backup Folder</source>
        <translation>バックアップフォルダーを選択</translation>
    </message>
    <message>
        <source>Edit Exclude Folders</source>
        <translation>除外フォルダーの編集</translation>
    </message>
    <message>
        <source>Edit Exclude Files</source>
        <translation>除外ファイルの編集</translation>
    </message>
    <message>
        <source>Edit Include Folders</source>
        <translation>包含フォルダーの編集</translation>
    </message>
    <message>
        <source>Edit Include Files</source>
        <translation>包含ファイルの編集</translation>
    </message>
    <message>
        <source>Select Project Target File (.dll/.exe)</source>
        <translation>プロジェクトのターゲットファイルを選択 (.dll/.exe)</translation>
    </message>
    <message>
        <source>&amp;Project Setting</source>
        <translation>プロジェクト設定(&amp;P)</translation>
    </message>
    <message>
        <source>Project &amp;Title</source>
        <translation>プロジェクト名(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Root Folder</source>
        <translation>ルートフォルダー(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Base Template</source>
        <translation>ベーステンプレート(&amp;B)</translation>
    </message>
    <message>
        <source>&amp;Comment</source>
        <translation>コメント(&amp;C)</translation>
    </message>
    <message>
        <source>Folder &amp;Nest</source>
        <translation>サブフォルダーを含める(&amp;N)</translation>
    </message>
    <message>
        <source>Include &amp;System files</source>
        <translation>システムファイルを含める(&amp;S)</translation>
    </message>
    <message>
        <source>E&amp;xclude Folders</source>
        <translation>除外フォルダー(&amp;X)</translation>
    </message>
    <message>
        <source>&amp;Exclude Files</source>
        <translation>除外ファイル(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;Include Folders</source>
        <translation>包含フォルダー(&amp;I)</translation>
    </message>
    <message>
        <source>Include &amp;Files</source>
        <translation>包含ファイル(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;Archive Setting</source>
        <translation>アーカイブ設定(&amp;A)</translation>
    </message>
    <message>
        <source>&amp;Default Backup Folder</source>
        <translation>既定のバックアップフォルダー(&amp;D)</translation>
    </message>
    <message>
        <source>Pa&amp;ttern</source>
        <translation>パターン(&amp;T)</translation>
    </message>
    <message>
        <source>Auto &amp;Reset Counter</source>
        <translation>カウンターを自動リセット(&amp;R)</translation>
    </message>
    <message>
        <source>Next &amp;Counter</source>
        <translation>次のカウンター(&amp;C)</translation>
    </message>
    <message>
        <source>Tar&amp;get</source>
        <translation>ターゲット(&amp;G)</translation>
    </message>
    <message>
        <source>Archive T&amp;ype</source>
        <translation>アーカイブの種類(&amp;Y)</translation>
    </message>
    <message>
        <source>&amp;Encryption</source>
        <translation>暗号化(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;Self Extract</source>
        <translation>自己解凍(&amp;S)</translation>
    </message>
    <message>
        <source>Pass&amp;word</source>
        <translation>パスワード(&amp;W)</translation>
    </message>
    <message>
        <source>a&amp;uto</source>
        <translation>自動(&amp;U)</translation>
    </message>
    <message>
        <source>&amp;Verify after backup</source>
        <translation>バックアップ後に検証(&amp;V)</translation>
    </message>
    <message>
        <source>Unverified archives are never removed by retention, and incremental backups never build on them.</source>
        <translation>検証していないアーカイブは、保持期間の整理で削除されることはなく、増分バックアップの基にもなりません。</translation>
    </message>
    <message>
        <source>&amp;Method</source>
        <translation>方式(&amp;M)</translation>
    </message>
    <message>
        <source>This password is shorter than 12 characters and easier to guess.</source>
        <translation>このパスワードは 12 文字より短く、推測されやすくなります。</translation>
    </message>
    <message>
        <source>AES-256 opens in 7-Zip, WinZip, bsdtar and our self-extractor; not in Info-ZIP unzip nor older Windows Explorer.</source>
        <translation>AES-256 は 7-Zip、WinZip、bsdtar と本プログラムの自己解凍で開けます。Info-ZIP unzip や古い Windows エクスプローラーでは開けません。</translation>
    </message>
    <message>
        <source>ZipCrypto opens in almost every ZIP tool, Windows Explorer and Info-ZIP unzip too, but is weak: its encryption can be broken.</source>
        <translation>ZipCrypto は Windows エクスプローラーや Info-ZIP unzip を含むほぼすべての ZIP ツールで開けますが、弱い暗号で破られることがあります。</translation>
    </message>
    <message>
        <source>The system the self-extracting archive runs on</source>
        <translation>自己解凍アーカイブを実行するシステム</translation>
    </message>
    <message>
        <source>&amp;Notify also when a scheduled backup succeeds</source>
        <translation>スケジュールのバックアップが成功したときも通知(&amp;N)</translation>
    </message>
    <message>
        <source>Retenti&amp;on</source>
        <translation>保持(&amp;O)</translation>
    </message>
    <message>
        <source>&amp;Keep the newest</source>
        <translation>最新のアーカイブを保持する数(&amp;K)</translation>
    </message>
    <message>
        <source>archives</source>
        <translation>個</translation>
    </message>
    <message>
        <source>&amp;Remove archives older than</source>
        <translation>次の日数より古いアーカイブを削除(&amp;R)</translation>
    </message>
    <message>
        <source>days</source>
        <translation>日</translation>
    </message>
    <message>
        <source>0 means no limit. With both limits set, an archive goes only when it is beyond the newest ones kept and older than the days given. Only this project&apos;s own verified archives, unchanged since they were written, are ever removed, after each verified backup; the newest one always stays.</source>
        <translation>0 は制限なしです。両方を設定すると、保持する最新の数を超え、かつ指定の日数より古いアーカイブだけが削除されます。削除されるのは、このプロジェクトが書き込んで検証し、その後変更されていないアーカイブだけで、検証済みのバックアップのたびに行われます。最新のアーカイブは必ず残ります。</translation>
    </message>
    <message>
        <source>Verification is off (page Archive Setting): no archive counts as verified, so retention removes nothing.</source>
        <translation>検証がオフです(アーカイブ設定ページ): 検証済みのアーカイブがないため、保持の設定では何も削除されません。</translation>
    </message>
    <message>
        <source>no limit</source>
        <translation>制限なし</translation>
    </message>
    <message>
        <source>No limit is set: every archive stays.</source>
        <translation>制限が設定されていません: すべてのアーカイブが残ります。</translation>
    </message>
    <message>
        <source>Nothing would be removed.</source>
        <translation>削除されるものはありません。</translation>
    </message>
    <message>
        <source>The history cannot be read, so nothing would be removed: %1</source>
        <translation>履歴を読めないため、削除されるものはありません: %1</translation>
    </message>
    <message>
        <source>These limits would remove none of the project&apos;s archives now.</source>
        <translation>この設定で今削除されるアーカイブはありません。</translation>
    </message>
    <message>
        <source>These limits would remove the archives below now (%1 of them, %2). Retention runs after each verified backup, and that backup&apos;s archive then counts as the newest.</source>
        <translation>この設定では今、下のアーカイブ(%1 個、%2)が削除されます。保持の処理は検証済みのバックアップのたびに行われ、そのときはそのバックアップのアーカイブが最新として数えられます。</translation>
    </message>
    <message>
        <source>What each backup stores</source>
        <translation>各バックアップに保存する内容</translation>
    </message>
    <message>
        <source>&amp;Backup type</source>
        <translation>バックアップの種類(&amp;B)</translation>
    </message>
    <message>
        <source>A &amp;full backup at least every</source>
        <translation>完全バックアップを少なくとも(&amp;F)</translation>
    </message>
    <message>
        <source>backups</source>
        <translation>回ごと</translation>
    </message>
    <message>
        <source>and at &amp;least every</source>
        <translation>かつ少なくとも(&amp;L)</translation>
    </message>
    <message>
        <source>Full: every file each time</source>
        <translation>完全: 毎回すべてのファイル</translation>
    </message>
    <message>
        <source>Differential: what changed since the last full backup</source>
        <translation>差分: 前回の完全バックアップ以降の変更</translation>
    </message>
    <message>
        <source>Incremental: what changed since the last backup</source>
        <translation>増分: 前回のバックアップ以降の変更</translation>
    </message>
    <message>
        <source>Stays: %1 (%2 builds on it)</source>
        <translation>残す: %1 (%2 がこれを基にしています)</translation>
    </message>
    <message>
        <source>Archives marked &quot;Stays&quot; are past the limits but stay: a differential or incremental archive that is kept needs them to restore its tree.</source>
        <translation>「残す」と付いたアーカイブは制限を超えていますが残ります: 保持される差分・増分アーカイブがツリーの復元に必要とするためです。</translation>
    </message>
    <message>
        <source>Each archive stays an ordinary ZIP file; the tree as of any run is restored from its archive and the ones it builds on.</source>
        <translation>各アーカイブは通常の ZIP ファイルのままです。どの実行時点のツリーも、そのアーカイブと基になるアーカイブから復元されます。</translation>
    </message>
    <message>
        <source>Every backup stores every file the rules keep.</source>
        <translation>毎回、ルールで対象となるすべてのファイルを保存します。</translation>
    </message>
</context>
<context>
    <name>ProjectFile</name>
    <message>
        <source>%1 is a folder, not a project file.</source>
        <translation>%1 はフォルダーで、プロジェクトファイルではありません。</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>%1 を読み込めません: %2</translation>
    </message>
    <message>
        <source>%1 lacks the key %2 of the group [%3]; it may have been cut short.</source>
        <translation>%1 にはグループ [%3] のキー %2 がありません。途中で切れている可能性があります。</translation>
    </message>
    <message>
        <source>The password stored in %1 cannot be deciphered.</source>
        <translation>%1 に保存されたパスワードを復号できません。</translation>
    </message>
</context>
<context>
    <name>ProjectSchedule</name>
    <message>
        <source>Neither a user systemd nor cron runs here, so nothing can start a backup on time. Install the package cron, or log in to a session with systemd.</source>
        <translation>ユーザーの systemd も cron も動いていないため、決まった時刻にバックアップを始められません。cron パッケージをインストールするか、systemd のあるセッションにログインしてください。</translation>
    </message>
</context>
<context>
    <name>RestoreCommand</name>
    <message>
        <source>%1 is encrypted: give its password with %2.</source>
        <translation>%1 は暗号化されています。%2 でパスワードを渡してください。</translation>
    </message>
    <message>
        <source>No password could be read from standard input.</source>
        <translation>標準入力からパスワードを読めませんでした。</translation>
    </message>
    <message>
        <source>the archive holds no such entry</source>
        <translation>書庫にそのエントリはありません</translation>
    </message>
    <message>
        <source>The restore was stopped; the file being written was removed.</source>
        <translation>復元を中止しました。書き込み中のファイルは削除しました。</translation>
    </message>
    <message>
        <source>Files restored: %1</source>
        <translation>復元したファイル: %1</translation>
    </message>
    <message>
        <source>The chain is incomplete: %1</source>
        <translation>チェーンが不完全です: %1</translation>
    </message>
    <message>
        <source>the tree as of that run holds no such file</source>
        <translation>その回の時点のツリーにそのファイルはありません</translation>
    </message>
</context>
<context>
    <name>RestoreTarget</name>
    <message>
        <source>The folder %1 cannot be used: %2</source>
        <translation>フォルダ %1 を使えません: %2</translation>
    </message>
    <message>
        <source>its name leads outside the target folder</source>
        <translation>名前が復元先フォルダの外を指しています</translation>
    </message>
    <message>
        <source>it is a symbolic link, which restore does not create</source>
        <translation>シンボリックリンクです（復元では作成しません）</translation>
    </message>
    <message>
        <source>it is not a regular file or folder</source>
        <translation>通常のファイルでもフォルダでもありません</translation>
    </message>
    <message>
        <source>a folder on its way is a link or a file</source>
        <translation>途中のフォルダがリンクまたはファイルです</translation>
    </message>
    <message>
        <source>its folder cannot be made: %1</source>
        <translation>フォルダを作成できません: %1</translation>
    </message>
    <message>
        <source>a symbolic link is in its place</source>
        <translation>同じ場所にシンボリックリンクがあります</translation>
    </message>
    <message>
        <source>something other than a file is in its place</source>
        <translation>同じ場所にファイル以外のものがあります</translation>
    </message>
    <message>
        <source>the file exists and was kept</source>
        <translation>ファイルが既にあるため、そのまま残しました</translation>
    </message>
    <message>
        <source>the existing file is not older and was kept</source>
        <translation>既存のファイルが古くないため、そのまま残しました</translation>
    </message>
    <message>
        <source>no free name was found beside the existing file</source>
        <translation>既存のファイルの横に空いている名前が見つかりません</translation>
    </message>
    <message>
        <source>the file cannot be written: %1</source>
        <translation>ファイルを書き込めません: %1</translation>
    </message>
    <message>
        <source>its time or permissions cannot be set: %1</source>
        <translation>更新日時または権限を設定できません: %1</translation>
    </message>
</context>
<context>
    <name>RestoreWindow</name>
    <message>
        <source>Another folder:</source>
        <translation>別のフォルダー:</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>参照...</translation>
    </message>
    <message>
        <source>Restore &amp;Selected</source>
        <translation>選択項目を復元(&amp;S)</translation>
    </message>
    <message>
        <source>Restore &amp;All</source>
        <translation>すべて復元(&amp;A)</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>&amp;Open Archive...</source>
        <translation>アーカイブを開く(&amp;O)...</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>復元</translation>
    </message>
    <message>
        <source>Arc&amp;hive:</source>
        <translation>アーカイブ(&amp;H):</translation>
    </message>
    <message>
        <source>Show only names containing...</source>
        <translation>この文字を含む名前だけを表示...</translation>
    </message>
    <message>
        <source>&amp;Filter:</source>
        <translation>絞り込み(&amp;F):</translation>
    </message>
    <message>
        <source>The original place (the project has no root folder)</source>
        <translation>元の場所 (プロジェクトにルートフォルダーがありません)</translation>
    </message>
    <message>
        <source>The original place: %1</source>
        <translation>元の場所: %1</translation>
    </message>
    <message>
        <source>Ask for each file</source>
        <translation>ファイルごとに確認する</translation>
    </message>
    <message>
        <source>Skip them</source>
        <translation>スキップする</translation>
    </message>
    <message>
        <source>Overwrite only if older</source>
        <translation>古い場合のみ上書きする</translation>
    </message>
    <message>
        <source>Keep both (the restored one renamed)</source>
        <translation>両方残す (復元したファイルの名前を変える)</translation>
    </message>
    <message>
        <source>&amp;Existing files:</source>
        <translation>既存のファイル(&amp;E):</translation>
    </message>
    <message>
        <source>Restore to</source>
        <translation>復元先</translation>
    </message>
    <message>
        <source>No backup of this project is recorded: open an archive.</source>
        <translation>このプロジェクトのバックアップは記録されていません。アーカイブを開いてください。</translation>
    </message>
    <message>
        <source>%1 files, %2%3</source>
        <translation>%1 ファイル、%2%3</translation>
    </message>
    <message>
        <source>, encrypted</source>
        <translation>、暗号化</translation>
    </message>
    <message>
        <source>Open archive</source>
        <translation>アーカイブを開く</translation>
    </message>
    <message>
        <source>Archives (*.zip *.exe);;All files (*)</source>
        <translation>アーカイブ (*.zip *.exe);;すべてのファイル (*)</translation>
    </message>
    <message>
        <source>Select the folder to restore into</source>
        <translation>復元先のフォルダーを選択</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>パスワード</translation>
    </message>
    <message>
        <source>%1 is encrypted. Enter its password:</source>
        <translation>%1 は暗号化されています。パスワードを入力してください:</translation>
    </message>
    <message>
        <source>The project&apos;s password does not open %1. Enter its password:</source>
        <translation>プロジェクトのパスワードでは %1 を開けません。パスワードを入力してください:</translation>
    </message>
    <message>
        <source>Nothing was restored: no password opened the archive.</source>
        <translation>何も復元しませんでした: アーカイブを開くパスワードがありません。</translation>
    </message>
    <message>
        <source>Restoring into %1...</source>
        <translation>%1 に復元しています...</translation>
    </message>
    <message>
        <source>%1, modified %2</source>
        <translation>%1、更新日時 %2</translation>
    </message>
    <message>
        <source>In the folder: %1
In the backup: %2</source>
        <translation>フォルダー内: %1
バックアップ内: %2</translation>
    </message>
    <message>
        <source>File exists</source>
        <translation>ファイルが存在します</translation>
    </message>
    <message>
        <source>%1 already exists. Replace it with the file from the backup?</source>
        <translation>%1 はすでに存在します。バックアップのファイルで置き換えますか?</translation>
    </message>
    <message>
        <source>Restoring %1 (%2 of %3)</source>
        <translation>%1 を復元しています (%3 中 %2)</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Cancelled: %1 files restored; the file being written was removed.</source>
        <translation>中止しました: %1 ファイルを復元しました。書き込み中のファイルは削除しました。</translation>
    </message>
    <message>
        <source>%1 files restored.</source>
        <translation>%1 ファイルを復元しました。</translation>
    </message>
    <message>
        <source>%1 files restored, %2 not restored (listed below).</source>
        <translation>%1 ファイルを復元しました。%2 件は復元されませんでした (下の一覧)。</translation>
    </message>
    <message>
        <source>Show the &amp;tree as of this run (each file from the archive of its chain that holds it)</source>
        <translation>この回の時点のツリーを表示(&amp;T) (各ファイルはそれを持つチェーンのアーカイブから)</translation>
    </message>
    <message>
        <source>The tree as of the run needs the archive&apos;s password.</source>
        <translation>この回の時点のツリーには、アーカイブのパスワードが必要です。</translation>
    </message>
    <message>
        <source>As of this run: %1 files, %2, from %3 archives</source>
        <translation>この回の時点: %1 個のファイル、%2、%3 個のアーカイブから</translation>
    </message>
    <message>
        <source>; %1 of them cannot be restored (listed below)</source>
        <translation>。うち %1 個は復元できません (下に一覧表示)</translation>
    </message>
</context>
<context>
    <name>SaveTemplateForm</name>
    <message>
        <source>Save as template</source>
        <translation>テンプレートとして保存</translation>
    </message>
    <message>
        <source>Default Folder</source>
        <translation>既定のフォルダー</translation>
    </message>
    <message>
        <source>File Name (.tmpl)</source>
        <translation>ファイル名 (.tmpl)</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>コメント</translation>
    </message>
    <message>
        <source>Set default template</source>
        <translation>既定のテンプレートに設定</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Invalid file name</source>
        <translation>無効なファイル名</translation>
    </message>
    <message>
        <source>Folder specified</source>
        <translation>フォルダーが指定されています</translation>
    </message>
    <message>
        <source>Template file should be in default folder.
Do you continue save this file?</source>
        <translation>テンプレートファイルは既定のフォルダーに置いてください。
このファイルの保存を続けますか?</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Couldn&apos;t set default cause it&apos;s out of default folder.</source>
        <translation>既定のフォルダーの外にあるため、既定のテンプレートに設定できませんでした。</translation>
    </message>
    <message>
        <source>File exists</source>
        <translation>ファイルが存在します</translation>
    </message>
    <message>
        <source>Template file already exists. 
Are you okey to overwrite ?</source>
        <translation>テンプレートファイルが既に存在します。
上書きしてもよろしいですか?</translation>
    </message>
    <message>
        <source>Failed to save!</source>
        <translation>保存に失敗しました!</translation>
    </message>
    <message>
        <source>Couldn&apos;t write the template file.
%1</source>
        <translation>テンプレートファイルを書き込めませんでした。
%1</translation>
    </message>
    <message>
        <source>Input Template File Name(*.tmpl)</source>
        <translation>テンプレートファイル名を入力 (*.tmpl)</translation>
    </message>
    <message>
        <source>Vaultwise template (*.tmpl)</source>
        <translation>Vaultwise テンプレート (*.tmpl)</translation>
    </message>
</context>
<context>
    <name>ScheduleDialog</name>
    <message>
        <source>Schedule</source>
        <translation>スケジュール</translation>
    </message>
    <message>
        <source>Now</source>
        <translation>現在</translation>
    </message>
    <message>
        <source>Schedule:</source>
        <translation>スケジュール:</translation>
    </message>
    <message>
        <source>Next run:</source>
        <translation>次回の実行:</translation>
    </message>
    <message>
        <source>Last backup:</source>
        <translation>前回のバックアップ:</translation>
    </message>
    <message>
        <source>When</source>
        <translation>実行日時</translation>
    </message>
    <message>
        <source>&amp;Daily</source>
        <translation>毎日(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Weekly on</source>
        <translation>毎週(&amp;W)</translation>
    </message>
    <message>
        <source>&amp;Every</source>
        <translation>間隔(&amp;E)</translation>
    </message>
    <message>
        <source>hours</source>
        <translation>時間ごと</translation>
    </message>
    <message>
        <source>&amp;At</source>
        <translation>時刻(&amp;A)</translation>
    </message>
    <message>
        <source>No user systemd runs here, so the schedule goes into your crontab as this line (Set Schedule installs it):</source>
        <translation>ユーザーの systemd が動いていないため、スケジュールは次の行として crontab に登録されます(「スケジュールを設定」で登録します):</translation>
    </message>
    <message>
        <source>Scheduled backups use the saved project file: save your changes for them to take part.</source>
        <translation>スケジュールのバックアップは保存済みのプロジェクトファイルを使います。変更を反映するには保存してください。</translation>
    </message>
    <message>
        <source>Help(&amp;H)</source>
        <translation>ヘルプ(&amp;H)</translation>
    </message>
    <message>
        <source>&amp;Set Schedule</source>
        <translation>スケジュールを設定(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Remove Schedule</source>
        <translation>スケジュールを削除(&amp;R)</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>every day at %1</source>
        <translation>毎日 %1</translation>
    </message>
    <message>
        <source>every %1 at %2</source>
        <translation>毎週 %1 の %2</translation>
    </message>
    <message>
        <source>every %1 hours, at %2 and so on</source>
        <translation>%1 時間ごと(%2 から)</translation>
    </message>
    <message>
        <source>The schedule cannot be read: %1</source>
        <translation>スケジュールを読めません: %1</translation>
    </message>
    <message>
        <source>None. This project is backed up only when you start it.</source>
        <translation>なし。このプロジェクトは手動で開始したときだけバックアップされます。</translation>
    </message>
    <message>
        <source>on the calendar &quot;%1&quot;</source>
        <translation>カレンダー「%1」</translation>
    </message>
    <message>
        <source>A systemd user timer backs this project up %1.</source>
        <translation>systemd のユーザータイマーがこのプロジェクトを %1 にバックアップします。</translation>
    </message>
    <message>
        <source>A line in your crontab backs this project up %1.</source>
        <translation>crontab の行がこのプロジェクトを %1 にバックアップします。</translation>
    </message>
    <message>
        <source>The timer is not enabled, so it does not run; Set Schedule enables it.</source>
        <translation>タイマーが有効になっていないため実行されません。「スケジュールを設定」で有効にします。</translation>
    </message>
    <message>
        <source>none</source>
        <translation>なし</translation>
    </message>
    <message>
        <source>The history cannot be read: %1</source>
        <translation>履歴を読めません: %1</translation>
    </message>
    <message>
        <source>none recorded yet</source>
        <translation>まだ記録がありません</translation>
    </message>
    <message>
        <source>The schedule was not set.</source>
        <translation>スケジュールは設定されませんでした。</translation>
    </message>
    <message>
        <source>The schedule was not removed.</source>
        <translation>スケジュールは削除されませんでした。</translation>
    </message>
    <message>
        <source>Mon</source>
        <translation>月</translation>
    </message>
    <message>
        <source>Tue</source>
        <translation>火</translation>
    </message>
    <message>
        <source>Wed</source>
        <translation>水</translation>
    </message>
    <message>
        <source>Thu</source>
        <translation>木</translation>
    </message>
    <message>
        <source>Fri</source>
        <translation>金</translation>
    </message>
    <message>
        <source>Sat</source>
        <translation>土</translation>
    </message>
    <message>
        <source>Sun</source>
        <translation>日</translation>
    </message>
</context>
<context>
    <name>SettingForm</name>
    <message>
        <source>Program Settings</source>
        <translation>プログラムの設定</translation>
    </message>
    <message>
        <source>Starting options (need to restart program)</source>
        <translation>起動オプション (プログラムの再起動が必要です)</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>言語</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>日本語</translation>
    </message>
    <message>
        <source>English</source>
        <translation>英語</translation>
    </message>
    <message>
        <source>Load previous project</source>
        <translation>前回のプロジェクトを開く</translation>
    </message>
    <message>
        <source>Project default settings</source>
        <translation>プロジェクトの既定値</translation>
    </message>
    <message>
        <source>Projects folder</source>
        <translation>プロジェクトフォルダー</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Templates folder</source>
        <translation>テンプレートフォルダー</translation>
    </message>
    <message>
        <source>Default backup folder</source>
        <translation>既定のバックアップフォルダー</translation>
    </message>
    <message>
        <source>Colors</source>
        <translation>色</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>通常</translation>
    </message>
    <message>
        <source>System</source>
        <translation>システム</translation>
    </message>
    <message>
        <source>Excludes</source>
        <translation>除外</translation>
    </message>
    <message>
        <source>Hidden</source>
        <translation>隠し</translation>
    </message>
    <message>
        <source>Includes</source>
        <translation>包含</translation>
    </message>
    <message>
        <source>Read only</source>
        <translation>読み取り専用</translation>
    </message>
    <message>
        <source>Default(&amp;D)</source>
        <translation>既定値に戻す(&amp;D)</translation>
    </message>
    <message>
        <source>Help(&amp;H)</source>
        <translation>ヘルプ(&amp;H)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Default Projects folder</source>
        <translation>既定のプロジェクトフォルダー</translation>
    </message>
    <message>
        <source>Template folder</source>
        <translation>テンプレートフォルダー</translation>
    </message>
    <message>
        <source>Normal files</source>
        <translation>通常ファイル</translation>
    </message>
    <message>
        <source>Exclude files</source>
        <translation>除外ファイル</translation>
    </message>
    <message>
        <source>Include files</source>
        <translation>包含ファイル</translation>
    </message>
    <message>
        <source>System files</source>
        <translation>システムファイル</translation>
    </message>
    <message>
        <source>Hidden files</source>
        <translation>隠しファイル</translation>
    </message>
    <message>
        <source>Read only files</source>
        <translation>読み取り専用ファイル</translation>
    </message>
    <message>
        <source> color</source>
        <translation>の色</translation>
    </message>
</context>
<context>
    <name>SilentProcess</name>
    <message>
        <source>Invalid project file</source>
        <translation>無効なプロジェクトファイル</translation>
    </message>
    <message>
        <source>Failed to load project file.</source>
        <translation>プロジェクトファイルを読み込めませんでした。</translation>
    </message>
    <message>
        <source>Backup file already exists</source>
        <translation>バックアップファイルが既に存在します</translation>
    </message>
    <message>
        <source>Backup file is already exists. Cannot continue silent backup</source>
        <translation>バックアップファイルが既に存在します。サイレントバックアップを続行できません</translation>
    </message>
    <message>
        <source>Backup file is not ready</source>
        <translation>バックアップファイルの準備ができていません</translation>
    </message>
    <message>
        <source>Backup file specification failed. Cannot continue silent backup</source>
        <translation>バックアップファイルを指定できませんでした。サイレントバックアップを続行できません</translation>
    </message>
    <message>
        <source>Backup error</source>
        <translation>バックアップエラー</translation>
    </message>
    <message>
        <source>Failed to backup silent</source>
        <translation>サイレントバックアップに失敗しました</translation>
    </message>
    <message>
        <source>Backup incomplete</source>
        <translation>バックアップは不完全です</translation>
    </message>
    <message>
        <source>The archive %1 was written, but some files could not be saved.</source>
        <translation>アーカイブ %1 は作成されましたが、一部のファイルを保存できませんでした。</translation>
    </message>
    <message>
        <source>The project has no backup folder.</source>
        <translation>プロジェクトにバックアップフォルダーがありません。</translation>
    </message>
    <message>
        <source>Project is locked</source>
        <translation>プロジェクトはロックされています</translation>
    </message>
    <message>
        <source>Another backup of this project is running. Cannot continue silent backup</source>
        <translation>このプロジェクトの別のバックアップが実行中です。サイレントバックアップを続行できません</translation>
    </message>
    <message>
        <source>Project not saved</source>
        <translation>プロジェクトは保存されていません</translation>
    </message>
    <message>
        <source>The archive %1 was written, but the project could not be saved.</source>
        <translation>アーカイブ %1 は作成されましたが、プロジェクトを保存できませんでした。</translation>
    </message>
    <message>
        <source>Backup of %1: %2</source>
        <translation>%1 のバックアップ: %2</translation>
    </message>
    <message>
        <source>Backup of %1 done</source>
        <translation>%1 のバックアップが完了しました</translation>
    </message>
</context>
<context>
    <name>StartupSplash</name>
    <message>
        <source>Version%1</source>
        <translation>バージョン %1</translation>
    </message>
</context>
<context>
    <name>StringListEditor</name>
    <message>
        <source>Token Editor</source>
        <translation>トークンエディター</translation>
    </message>
    <message>
        <source>Token</source>
        <translation>トークン</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>置換</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>追加</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>削除</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
</context>
<context>
    <name>SystemdTimerSchedule</name>
    <message>
        <source>The folder %1 cannot be made.</source>
        <translation>フォルダー %1 を作成できません。</translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <translation>%1 に書き込めません: %2</translation>
    </message>
    <message>
        <source>The project name cannot be made into a unit name: %1</source>
        <translation>プロジェクト名からユニット名を作れません: %1</translation>
    </message>
    <message>
        <source>systemd cannot start a program whose path holds a quote, a backslash or a control character: %1. Install Vaultwise in another folder.</source>
        <translation>パスに引用符、バックスラッシュ、制御文字を含むプログラムは systemd から起動できません: %1。Vaultwise を別のフォルダーにインストールしてください。</translation>
    </message>
    <message>
        <source>The timer %1 is enabled, but no user systemd is running to disable it.</source>
        <translation>タイマー %1 は有効ですが、無効にするためのユーザーの systemd が動いていません。</translation>
    </message>
    <message>
        <source>%1 cannot be removed.</source>
        <translation>%1 を削除できません。</translation>
    </message>
</context>
<context>
    <name>TemplateEditor</name>
    <message>
        <source>Template Editor</source>
        <translation>テンプレートエディター</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>ファイル名</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>コメント</translation>
    </message>
    <message>
        <source>Folder Nest</source>
        <translation>サブフォルダーを含める</translation>
    </message>
    <message>
        <source>Include System files</source>
        <translation>システムファイルを含める</translation>
    </message>
    <message>
        <source>Exclude Folders</source>
        <translation>除外フォルダー</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Excludes</source>
        <translation>除外ファイル</translation>
    </message>
    <message>
        <source>Include Folders</source>
        <translation>包含フォルダー</translation>
    </message>
    <message>
        <source>Includes</source>
        <translation>包含ファイル</translation>
    </message>
    <message>
        <source>Set default template</source>
        <translation>既定のテンプレートに設定</translation>
    </message>
    <message>
        <source>Save As(&amp;A)</source>
        <translation>名前を付けて保存(&amp;A)</translation>
    </message>
    <message>
        <source>Delete(&amp;D)</source>
        <translation>削除(&amp;D)</translation>
    </message>
    <message>
        <source>Help(&amp;H)</source>
        <translation>ヘルプ(&amp;H)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Current changed</source>
        <translation>テンプレートの変更</translation>
    </message>
    <message>
        <source>This template was changed. 
Do you save this template ?</source>
        <translation>このテンプレートは変更されています。
このテンプレートを保存しますか?</translation>
    </message>
    <message>
        <source>Edit Exclude Folders</source>
        <translation>除外フォルダーの編集</translation>
    </message>
    <message>
        <source>Edit Exclude Files</source>
        <translation>除外ファイルの編集</translation>
    </message>
    <message>
        <source>Edit Include Folders</source>
        <translation>包含フォルダーの編集</translation>
    </message>
    <message>
        <source>Edit Include Files</source>
        <translation>包含ファイルの編集</translation>
    </message>
    <message>
        <source>Select or input new filename</source>
        <translation>新しいファイル名を選択または入力</translation>
    </message>
    <message>
        <source>Template Files (*.tmpl);;All Files (*)</source>
        <translation>テンプレートファイル (*.tmpl);;すべてのファイル (*)</translation>
    </message>
    <message>
        <source>Invalid Position</source>
        <translation>無効な場所</translation>
    </message>
    <message>
        <source>Couldn&apos;t save template file to another folder</source>
        <translation>テンプレートファイルを別のフォルダーには保存できません</translation>
    </message>
    <message>
        <source>delete current file</source>
        <translation>現在のファイルの削除</translation>
    </message>
    <message>
        <source>Are you sure to delete this template file?</source>
        <translation>このテンプレートファイルを削除してもよろしいですか?</translation>
    </message>
    <message>
        <source>Invalid remove file</source>
        <translation>ファイルを削除できません</translation>
    </message>
    <message>
        <source>Couldn&apos;t remove the template file.</source>
        <translation>テンプレートファイルを削除できませんでした。</translation>
    </message>
    <message>
        <source>Save error</source>
        <translation>保存エラー</translation>
    </message>
    <message>
        <source>The template could not be saved.</source>
        <translation>テンプレートを保存できませんでした。</translation>
    </message>
</context>
<context>
    <name>TreeWalk</name>
    <message>
        <source>a FIFO (named pipe), which holds no file content</source>
        <translation>名前付きパイプのため、ファイルの内容がありません</translation>
    </message>
    <message>
        <source>a socket, which holds no file content</source>
        <translation>ソケットのため、ファイルの内容がありません</translation>
    </message>
    <message>
        <source>a device, which holds no file content</source>
        <translation>デバイスのため、ファイルの内容がありません</translation>
    </message>
    <message>
        <source>listing stopped: %1</source>
        <translation>一覧の読み取りが中断しました: %1</translation>
    </message>
    <message>
        <source>a link that leads nowhere (%1)</source>
        <translation>リンク先が存在しません (%1)</translation>
    </message>
    <message>
        <source>a link to %1</source>
        <translation>%1 へのリンク</translation>
    </message>
    <message>
        <source>a link to a folder that holds the root folder, not followed</source>
        <translation>ルートフォルダーを含むフォルダーへのリンクのため、たどりません</translation>
    </message>
    <message>
        <source>a link to the root folder, not followed</source>
        <translation>ルートフォルダーへのリンクのため、たどりません</translation>
    </message>
    <message>
        <source>the same folder as %1, which is saved there</source>
        <translation>%1 と同じフォルダーのため、そちらに保存されます</translation>
    </message>
    <message>
        <source>a system file system (such as /proc or /dev), not entered</source>
        <translation>システムのファイルシステム (プロセス情報やデバイス) のため、入りません</translation>
    </message>
</context>
<context>
    <name>VBackupper</name>
    <message>
        <source>No working drive could be made: all 26 letters are in use by other backups</source>
        <translation>作業ドライブを作成できません: 26 文字すべてが他のバックアップで使用中です</translation>
    </message>
    <message>
        <source>The work folder %1 cannot be written: %2</source>
        <translation>作業フォルダー %1 に書き込めません: %2</translation>
    </message>
    <message>
        <source>The archive could not be read back, so it was not kept: %1</source>
        <translation>アーカイブを読み戻せなかったため、残していません: %1</translation>
    </message>
    <message>
        <source>The verified archive cannot be named %1: %2</source>
        <translation>検証済みのアーカイブに名前 %1 を付けられません: %2</translation>
    </message>
    <message>
        <source>The manifest %1 cannot be written: %2</source>
        <translation>マニフェスト %1 を書き込めません: %2</translation>
    </message>
</context>
<context>
    <name>VProject</name>
    <message>
        <source>$empty</source>
        <translation>無題</translation>
    </message>
    <message>
        <source>My document</source>
        <translation>マイドキュメント</translation>
    </message>
    <message>
        <source>A new project was created</source>
        <translation>新しいプロジェクトを作成しました</translation>
    </message>
    <message>
        <source>Project [%1] loaded</source>
        <translation>プロジェクト [%1] を読み込みました</translation>
    </message>
    <message>
        <source>The project has no file name yet.</source>
        <translation>プロジェクトにはまだファイル名がありません。</translation>
    </message>
    <message>
        <source>Project [%1] saved</source>
        <translation>プロジェクト [%1] を保存しました</translation>
    </message>
    <message>
        <source>Project has changed</source>
        <translation>プロジェクトが変更されました</translation>
    </message>
    <message>
        <source>a rule string [%1] added</source>
        <translation>ルール [%1] を追加しました</translation>
    </message>
    <message>
        <source>a rule string [%1] removed</source>
        <translation>ルール [%1] を削除しました</translation>
    </message>
    <message>
        <source>Successfully backuped</source>
        <translation>バックアップが完了しました</translation>
    </message>
    <message>
        <source>No entry file in this project</source>
        <translation>このプロジェクトにはバックアップするファイルがありません</translation>
    </message>
    <message>
        <source>Archiver create failed</source>
        <translation>アーカイバーを作成できませんでした</translation>
    </message>
    <message>
        <source>Archive canceled</source>
        <translation>アーカイブを中止しました</translation>
    </message>
    <message>
        <source>Archiver error</source>
        <translation>アーカイバーのエラー</translation>
    </message>
    <message>
        <source>Codec doesn&apos;t installed</source>
        <translation>文字コード変換が利用できません</translation>
    </message>
    <message>
        <source>Internal Exception</source>
        <translation>内部例外</translation>
    </message>
    <message>
        <source>Creating working drive space</source>
        <translation>作業ドライブを準備しています</translation>
    </message>
    <message>
        <source>Creating file list</source>
        <translation>ファイル一覧を作成しています</translation>
    </message>
    <message>
        <source>Opninng archiver</source>
        <translation>アーカイバーを開いています</translation>
    </message>
    <message>
        <source>Creating list file for archive</source>
        <translation>アーカイブ用のリストファイルを作成しています</translation>
    </message>
    <message>
        <source>Archiving</source>
        <translation>アーカイブしています</translation>
    </message>
    <message>
        <source>Cleanupping</source>
        <translation>後片付けをしています</translation>
    </message>
    <message>
        <source>Backuped, but some files could not be saved</source>
        <translation>バックアップしましたが、一部のファイルを保存できませんでした</translation>
    </message>
    <message>
        <source>Verifying the archive</source>
        <translation>アーカイブを検証しています</translation>
    </message>
</context>
<context>
    <name>Vaultwise</name>
    <message>
        <source>Vaultwise file (*.vwp);;All files (*)</source>
        <translation>Vaultwise ファイル (*.vwp);;すべてのファイル (*)</translation>
    </message>
    <message>
        <source>Current project is not saved</source>
        <translation>現在のプロジェクトは保存されていません</translation>
    </message>
    <message>
        <source>Current project is modifyed. Do you want to save?</source>
        <translation>現在のプロジェクトは変更されています。保存しますか?</translation>
    </message>
    <message>
        <source>File already exists</source>
        <translation>ファイルが既に存在します</translation>
    </message>
    <message>
        <source>Backup file is already exists.
Are you okay to remove file before backup?</source>
        <translation>バックアップファイルが既に存在します。
バックアップの前にこのファイルを削除してもよろしいですか?</translation>
    </message>
    <message>
        <source>Remove error</source>
        <translation>削除エラー</translation>
    </message>
    <message>
        <source>Couldn&apos;t remove backup file</source>
        <translation>バックアップファイルを削除できませんでした</translation>
    </message>
    <message>
        <source>Select project file</source>
        <translation>プロジェクトファイルを選択</translation>
    </message>
    <message>
        <source>Input project file name</source>
        <translation>プロジェクトファイル名を入力</translation>
    </message>
    <message>
        <source>Project editted</source>
        <translation>プロジェクトが変更されています</translation>
    </message>
    <message>
        <source>Project has changed. Do you save this project?</source>
        <translation>プロジェクトが変更されています。このプロジェクトを保存しますか?</translation>
    </message>
    <message>
        <source>Failed to save!</source>
        <translation>保存に失敗しました!</translation>
    </message>
    <message>
        <source>Failed to save this project file save</source>
        <translation>このプロジェクトファイルを保存できませんでした</translation>
    </message>
    <message>
        <source>Select backup folder</source>
        <translation>バックアップフォルダーを選択</translation>
    </message>
    <message>
        <source>Backup error</source>
        <translation>バックアップエラー</translation>
    </message>
    <message>
        <source>The naming pattern of this project gives no file name.</source>
        <translation>このプロジェクトの命名パターンからはファイル名を作れません。</translation>
    </message>
    <message>
        <source>DLL error</source>
        <translation>DLL エラー</translation>
    </message>
    <message>
        <source>Invalid DLL call. Please re-install this program</source>
        <translation>DLL の呼び出しが無効です。このプログラムを再インストールしてください</translation>
    </message>
    <message>
        <source>Failed to backup files.
Please check files in this project.
Is any file locked or opened?</source>
        <translation>ファイルをバックアップできませんでした。
このプロジェクトのファイルを確認してください。
ロックされているファイルや開いているファイルはありませんか?</translation>
    </message>
    <message>
        <source>Project saved as template</source>
        <translation>プロジェクトをテンプレートとして保存しました</translation>
    </message>
    <message>
        <source>The archive %1 was written, but some files could not be saved.</source>
        <translation>アーカイブ %1 は作成されましたが、一部のファイルを保存できませんでした。</translation>
    </message>
    <message>
        <source>Backup incomplete</source>
        <translation>バックアップは不完全です</translation>
    </message>
    <message>
        <source>Sub-folders are left out of backups: tick Folder Nest in Edit &gt; Modify... to take them in.</source>
        <translation>サブフォルダーはバックアップされません。含めるには [編集] &gt; [プロジェクトの変更...] で「サブフォルダーを含める」をオンにしてください。</translation>
    </message>
    <message>
        <source>%1
Size: %2</source>
        <translation>%1
サイズ: %2</translation>
    </message>
    <message>
        <source>Invalid project file</source>
        <translation>無効なプロジェクトファイル</translation>
    </message>
    <message>
        <source>This project file is damaged: missing settings have their default values. Check the project before you back it up or save it.</source>
        <translation>このプロジェクトファイルは破損しています。欠けている設定は既定値になっています。バックアップや保存の前にプロジェクトを確認してください。</translation>
    </message>
    <message>
        <source>Save error</source>
        <translation>保存エラー</translation>
    </message>
    <message>
        <source>The project could not be saved.</source>
        <translation>プロジェクトを保存できませんでした。</translation>
    </message>
    <message>
        <source>The program settings could not be saved.</source>
        <translation>プログラムの設定を保存できませんでした。</translation>
    </message>
    <message>
        <source>Project not saved</source>
        <translation>プロジェクトは保存されていません</translation>
    </message>
    <message>
        <source>The archive %1 was written, but the project could not be saved.</source>
        <translation>アーカイブ %1 は作成されましたが、プロジェクトを保存できませんでした。</translation>
    </message>
    <message>
        <source>Counting what a backup would hold...</source>
        <translation>バックアップされる内容を数えています...</translation>
    </message>
    <message>
        <source>Would back up %1 files (%2); left out: %3 folders, %4 files</source>
        <translation>対象: %1 ファイル (%2)、除外: %3 フォルダー、%4 ファイル</translation>
    </message>
</context>
<context>
    <name>VaultwiseClass</name>
    <message>
        <source>Vaultwise</source>
        <translation>Vaultwise</translation>
    </message>
    <message>
        <source>Project</source>
        <translation>プロジェクト</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>編集</translation>
    </message>
    <message>
        <source>Tool</source>
        <translation>ツール</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>バックアップ</translation>
    </message>
    <message>
        <source>Help&amp;Exit</source>
        <translation>ヘルプと終了</translation>
    </message>
    <message>
        <source>Root folder</source>
        <translation>ルートフォルダー</translation>
    </message>
    <message>
        <source>New...(&amp;N)</source>
        <translation>新規作成...(&amp;N)</translation>
    </message>
    <message>
        <source>Create new project</source>
        <translation>新しいプロジェクトを作成</translation>
    </message>
    <message>
        <source>Ctrl+N</source>
        <translation>Ctrl+N</translation>
    </message>
    <message>
        <source>Open(&amp;O)</source>
        <translation>開く(&amp;O)</translation>
    </message>
    <message>
        <source>Open project</source>
        <translation>プロジェクトを開く</translation>
    </message>
    <message>
        <source>Ctrl+O</source>
        <translation>Ctrl+O</translation>
    </message>
    <message>
        <source>Save(&amp;S)</source>
        <translation>保存(&amp;S)</translation>
    </message>
    <message>
        <source>Save project file</source>
        <translation>プロジェクトファイルを保存</translation>
    </message>
    <message>
        <source>Ctrl+S</source>
        <translation>Ctrl+S</translation>
    </message>
    <message>
        <source>Save As(&amp;A)</source>
        <translation>名前を付けて保存(&amp;A)</translation>
    </message>
    <message>
        <source>Save project as new name</source>
        <translation>プロジェクトに新しい名前を付けて保存</translation>
    </message>
    <message>
        <source>Exit(&amp;X)</source>
        <translation>終了(&amp;X)</translation>
    </message>
    <message>
        <source>Exit Application</source>
        <translation>アプリケーションを終了</translation>
    </message>
    <message>
        <source>Ctrl+Q</source>
        <translation>Ctrl+Q</translation>
    </message>
    <message>
        <source>Backup...(&amp;B)</source>
        <translation>バックアップ...(&amp;B)</translation>
    </message>
    <message>
        <source>Backup project files</source>
        <translation>プロジェクトのファイルをバックアップ</translation>
    </message>
    <message>
        <source>Alt+B, Ctrl+Alt+B</source>
        <translation>Alt+B, Ctrl+Alt+B</translation>
    </message>
    <message>
        <source>Modify...(&amp;M)</source>
        <translation>プロジェクトの変更...(&amp;M)</translation>
    </message>
    <message>
        <source>Modify project settings</source>
        <translation>プロジェクトの設定を変更</translation>
    </message>
    <message>
        <source>Add Excludes</source>
        <translation>除外を追加</translation>
    </message>
    <message>
        <source>Add exclude file or folder</source>
        <translation>ファイルまたはフォルダーを除外に追加</translation>
    </message>
    <message>
        <source>Ctrl++</source>
        <translation>Ctrl++</translation>
    </message>
    <message>
        <source>Add Exclude Extentions</source>
        <translation>除外する拡張子を追加</translation>
    </message>
    <message>
        <source>Add exclude file or folder with types</source>
        <translation>ファイルまたはフォルダーの種類 (拡張子) を除外に追加</translation>
    </message>
    <message>
        <source>Remove Excludes</source>
        <translation>除外を解除</translation>
    </message>
    <message>
        <source>Remove exclude file or folder</source>
        <translation>ファイルまたはフォルダーの除外を解除</translation>
    </message>
    <message>
        <source>Ctrl+-</source>
        <translation>Ctrl+-</translation>
    </message>
    <message>
        <source>Remove ExcludeExtentions</source>
        <translation>除外する拡張子を解除</translation>
    </message>
    <message>
        <source>Remove exclude file or folder with type</source>
        <translation>種類 (拡張子) による除外を解除</translation>
    </message>
    <message>
        <source>Add Includes</source>
        <translation>包含を追加</translation>
    </message>
    <message>
        <source>Add include file or folder</source>
        <translation>ファイルまたはフォルダーを包含に追加</translation>
    </message>
    <message>
        <source>Ctrl+Alt++</source>
        <translation>Ctrl+Alt++</translation>
    </message>
    <message>
        <source>Add Include Extentions</source>
        <translation>包含する拡張子を追加</translation>
    </message>
    <message>
        <source>Add include file or folder with type</source>
        <translation>ファイルまたはフォルダーの種類 (拡張子) を包含に追加</translation>
    </message>
    <message>
        <source>Remove Includes</source>
        <translation>包含を解除</translation>
    </message>
    <message>
        <source>Remove include file or folder</source>
        <translation>ファイルまたはフォルダーの包含を解除</translation>
    </message>
    <message>
        <source>Ctrl+Alt+-</source>
        <translation>Ctrl+Alt+-</translation>
    </message>
    <message>
        <source>Remove Include Extentions</source>
        <translation>包含する拡張子を解除</translation>
    </message>
    <message>
        <source>Remove include file or folder with type</source>
        <translation>種類 (拡張子) による包含を解除</translation>
    </message>
    <message>
        <source>Settings...(&amp;S)</source>
        <translation>設定...(&amp;S)</translation>
    </message>
    <message>
        <source>Application Settings</source>
        <translation>アプリケーションの設定</translation>
    </message>
    <message>
        <source>Save As Template</source>
        <translation>テンプレートとして保存</translation>
    </message>
    <message>
        <source>Save setting as template file</source>
        <translation>設定をテンプレートファイルとして保存</translation>
    </message>
    <message>
        <source>Template...(&amp;T)</source>
        <translation>テンプレート...(&amp;T)</translation>
    </message>
    <message>
        <source>Edit template files</source>
        <translation>テンプレートファイルを編集</translation>
    </message>
    <message>
        <source>Help(&amp;H)</source>
        <translation>ヘルプ(&amp;H)</translation>
    </message>
    <message>
        <source>View help</source>
        <translation>ヘルプを表示</translation>
    </message>
    <message>
        <source>F1</source>
        <translation>F1</translation>
    </message>
    <message>
        <source>About(&amp;A)</source>
        <translation>バージョン情報(&amp;A)</translation>
    </message>
    <message>
        <source>About this application</source>
        <translation>このアプリケーションについて</translation>
    </message>
    <message>
        <source>&amp;Project</source>
        <translation>プロジェクト(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Action</source>
        <translation>操作(&amp;A)</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>編集(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;Tool</source>
        <translation>ツール(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>ヘルプ(&amp;H)</translation>
    </message>
    <message>
        <source>History...(&amp;H)</source>
        <translation>履歴...(&amp;H)</translation>
    </message>
    <message>
        <source>Show the backups of this project</source>
        <translation>このプロジェクトのバックアップを表示</translation>
    </message>
    <message>
        <source>Restore...(&amp;R)</source>
        <translation>復元...(&amp;R)</translation>
    </message>
    <message>
        <source>Get files back from a backup</source>
        <translation>バックアップからファイルを取り戻す</translation>
    </message>
    <message>
        <source>Sche&amp;dule...</source>
        <translation>スケジュール...(&amp;D)</translation>
    </message>
    <message>
        <source>Back this project up on a schedule, without the window</source>
        <translation>このプロジェクトをウィンドウなしで決まった時刻にバックアップします</translation>
    </message>
</context>
</TS>
